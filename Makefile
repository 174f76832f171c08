# The two set-up commands: each installs what is missing, configures and builds.
# `make bench` builds the same way and runs every benchmark (not a test).
.PHONY: run run-wqb test bench
run:
	bash tools/run.sh
run-wqb:
	bash tools/run.sh wqb
test:
	bash tools/test.sh
bench:
	bash tools/bench.sh
