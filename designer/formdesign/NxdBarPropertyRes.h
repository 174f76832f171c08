// Resource ids of the property bar (its script is NxdBarProperty.rc, which
// the designer program's resource script and the bar's tests include).
#pragma once

#define IDD_BAR_PROPERTY 137
#define IDR_PROPERTY_TOOLBAR 133
#define IDC_PROP_VIEWSOURCE 1108
#define IDC_PROP_SELECTOR 1098
#define IDC_PROP_GRID 1094

// Tool-bar commands of the bar's three modes.
#define ID_PROP_CATEGORIZED 32771
#define ID_PROP_SORTED 32772
#define ID_PROP_EVENTS 32773
