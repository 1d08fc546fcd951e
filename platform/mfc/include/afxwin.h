// Forwards to the class layer's one header.
#pragma once
#include "VeskAfx.h"
