// The Input Function Description dialog's template and controls.
#pragma once
#define IDD_INPUT_FUNC_DESC 151
#define IDC_FUNCDESC_SIGNATURE 1029
#define IDC_FUNCDESC_LABEL 1063
#define IDC_FUNCDESC_TEXT 1064
