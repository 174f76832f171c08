// Resource ids of the toolkit layer.
#pragma once
#define TK_IDS_NEWMENU 9314
#define TK_IDS_ALLCOMMANDS 9337
#define TK_IDS_BUILTINMENUS 9350
