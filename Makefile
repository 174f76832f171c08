# The two set-up commands: each installs what is missing, configures and builds.
.PHONY: run test
run:
	bash tools/run.sh
test:
	bash tools/test.sh
