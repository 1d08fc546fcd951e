/*
 * Ids shared by the sample dialog's resource and the test that drives it.
 */
#pragma once
#define IDD_SAMPLE 100
#define IDC_SAMPLE_LABEL 1001
#define IDC_SAMPLE_EDIT 1002
