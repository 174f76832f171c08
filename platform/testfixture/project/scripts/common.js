// Shared functions of the main group.
function FormatAmount(n) {
	return toString(round(n, 2));
}
