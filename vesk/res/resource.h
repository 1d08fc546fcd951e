#pragma once
// Resources of the main program.
#define IDD_IMMAIN 221
#define IDI_IMMAIN 260
