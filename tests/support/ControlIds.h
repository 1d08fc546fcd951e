// Control ids that tests reach without their owner's resource header: the
// system's own dialogs (the common file dialog, the message box), and
// controls of libraries whose resource headers cannot be included together
// with the test's own (their ids clash). Each names where it comes from.
#pragma once

namespace testids {

// The common file dialog (open and save): its file name box is a combo box
// (cmb13) in the Explorer style, an edit (edt1) in the old one.
const int kFileDialogNameCombo = 0x47C;
const int kFileDialogNameEdit = 0x480;
// A message box's text (the static without an id of its own).
const int kMessageBoxText = 0xFFFF;

// The formula editor's text box (Equon: IDC_FORMULA_TEXT).
const int kFormulaText = 1001;
// 个人资料's 更换头像 (Pravel: IDC_PI_FACE_BUTTON).
const int kProfileFaceButton = 3209;
// The group settings' bulletin box and its save button (Pravel:
// IDC_GS_BULLETIN, IDC_GS_SAVE_INFO).
const int kGroupSettingsBulletin = 3904;
const int kGroupSettingsSaveInfo = 3905;
// The emoticon picker's 表情管理 link (Glimra: IDC_SHOW_MANAGE).
const int kPickerManage = 3014;
// The emoticon manager's 添加 button and its group dialog's name box
// (Glimra: IDC_MANAGER_ADD, IDC_NAME_EDIT).
const int kManagerAdd = 3001;
const int kGroupNameEdit = 3009;
// A chat window's advert (Tolvan: IDC_CHAT_ADVERT).
const int kChatAdvert = 1020;
// The group invitation's text (Social: IDC_INVITE_TEXT).
const int kInvitationText = 1217;
// Group category radios of the find wizard (Social's category table).
const int kCategoryTechnology = 1094;  // 技术联盟
const int kCategoryProfession = 1097;  // 职业交流

}  // namespace testids
