// Texts the emoticon windows show (sources are UTF-8, compiled to GBK).
#pragma once

namespace glimra {

// Context menus of the grids
constexpr const char kTextAdd[] = "添加";
constexpr const char kTextModify[] = "修改";
constexpr const char kTextDelete[] = "删除";
constexpr const char kTextMove[] = "移动";

// Group commands (manager strip, Group button)
constexpr const char kTextRename[] = "重命名";
constexpr const char kTextMoveGroupForward[] = "向前移动分组";
constexpr const char kTextMoveGroupBack[] = "向后移动分组";
constexpr const char kTextDeleteGroup[] = "删除分组";

// Dialog titles
constexpr const char kTitleAddImage[] = "添加表情";
constexpr const char kTitleModifyImage[] = "修改表情";
constexpr const char kTitleRenameGroup[] = "修改表情分组";
constexpr const char kTitleAddGroup[] = "添加分组";

// Messages
constexpr const char kMsgNoFile[] = "文件不存在，拒绝添加!";
constexpr const char kMsgEnterGroupName[] = "请输入组名!";
constexpr const char kMsgGroupNameTaken[] = "该分组名已存在!";
constexpr const char kMsgGroupNameReserved[] = "不能使用\"默认\"作为分组名!";
constexpr const char kMsgCopyFailed[] = "表情图片复制失败!";

// Picker page label: current page and page count
constexpr const char kPageLabelFormat[] = "%d / %d";

// File dialog of the add-image dialog
constexpr const char kImageFilter[] = "gif,jpg,bmp,png|*.gif;*jpg;*bmp;*png|gif|*.gif|jpg|*jpg|bmp|*bmp|png|*png||";

}  // namespace glimra
