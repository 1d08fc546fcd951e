// The picture file of a contact for notices: its custom face when it has one
// that loads as a picture, else its standard face, else standard face 4.
#pragma once

#include <string>

class CUserPrimaryInfo;

namespace mainwnd {
std::string FaceFileFor(const CUserPrimaryInfo& contact);
}
