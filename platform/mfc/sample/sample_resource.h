// Resource ids of the sample dialog program.
#pragma once

#define IDD_SAMPLE 100
#define IDC_COUNT 1000
#define IDC_ADD 1001
#define IDC_CAPTION_LABEL 1002
