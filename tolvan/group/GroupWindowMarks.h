// What a group chat window shows those who watch it from outside (another
// process cannot ask the window's objects).
#pragma once

// Window property of a group chat window: how many messages of blocked
// members it has dropped unseen; absent until the first.
#define GROUP_DROPPED_OF_BLOCKED_PROP "VeskGroupDroppedOfBlocked"
