// Resource identifiers of the small controls in the control library.
#pragma once

// The font preview combo's kind glyphs.
#define IDB_FONT_TRUETYPE 2001
#define IDB_FONT_OPENTYPE 2002
