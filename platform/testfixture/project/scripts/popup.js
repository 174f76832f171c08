#include "Main::common"
function Close_OnClick(obj, nX, nY) {
	Close(FormatAmount(1));
}
