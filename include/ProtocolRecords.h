// Every record exchanged with the protocol core.
#pragma once

#include "ImCallRecords.h"
#include "ImChatRecords.h"
#include "ImCommunityRecords.h"
#include "ImFindRecords.h"
#include "ImUserRecords.h"
