// Resource ids of the component dialogs (NxdAppConfig.rc, which the
// program's resource script includes).
#pragma once

#define IDD_COMPONENT_SEL_IMAGE 5027
#define IDD_COMP_SIZE 32024

#define IDC_COMP_HEIGHT 1015
#define IDC_COMP_WIDTH 1071
#define IDC_COMP_SAVE_DEFAULT 1334
#define IDC_COMP_IMAGE_LIST 1170
#define IDC_COMP_IMAGE_OTHER 1112

#define IDD_EXECUTE_VAR 32009
#define IDC_EXECVAR_ADD 1105
#define IDC_EXECVAR_DELETE 1107
#define IDC_EXECVAR_GRID 1271

#define IDD_EDIT_DOMAIN 32008
#define IDC_DOMAIN_TREE 1280
