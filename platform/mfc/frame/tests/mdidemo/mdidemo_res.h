// Resource ids of the MDI test program.
#pragma once

#define IDR_MAINFRAME 128
#define IDR_FORMDOC 129
#define IDR_GLOBALDOC 131
#define IDR_SCRIPTDOC 132

#define IDD_FORMPAGE 300
#define IDC_FORM_NAME 301
#define IDC_FORM_VISIBLE 302
#define IDC_FORM_KIND 303

#define ID_DEMO_RUN 32800
