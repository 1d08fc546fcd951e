#pragma once
#define IDI_VESK 128
