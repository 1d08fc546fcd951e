// The user data model.
#pragma once

#include "CCurrentUser.h"
