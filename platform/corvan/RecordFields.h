// Every record's fields by name, for the protocol core's capture (records to
// text) and its script (text to records). VisitRecord(v, record) calls
//   v(name, field)          for numbers, texts, id lists, item lists,
//                           the font pointer and an embedded chat record;
//   v.Secret(name, field)   for a text that must never be written out.
// Items of lists are visited through VisitItem overloads.
#pragma once

#include "CallMediaRecord.h"
#include "FileSignalRecord.h"
#include "PictureChunkRecord.h"
#include "ProtocolRecords.h"

// A friend group's item has two fields, name and type. As an item of the "groups" list of
// _STRU_GROUP_LIST_RS, a script gives it as the ItemList pair ("groups", {name=..., type=...}).
template <class V> void VisitItem(V& v, _STRU_GROUP_ITEM& r) { v("name", r.strName); v("type", r.byType); }
// Ten fields of one friend entry. Capture text and scripts use the names given here, not the
// member names: wFace is "face" and byCustomFace is "customface".
template <class V> void VisitItem(V& v, _STRU_FRIEND_ITEM& r) {
  v("id", r.i64UserId); v("nick", r.strNickName); v("remark", r.strRemark); v("group", r.strGroup);
  v("face", r.wFace); v("customface", r.byCustomFace); v("value1", r.nValue1);
  v("showpicture", r.byShowPicture); v("value2", r.nValue2); v("last", r.strLast);
}
// Status entry for one user, an item of the "status" list in _STRU_STATUS_LIST_RS. Both 1304 and
// 1257 carry that record in IM_RECORD_TABLE, so a change here alters the text of both.
template <class V> void VisitItem(V& v, _STRU_STATUS_ITEM& r) {
  v("id", r.i64UserId); v("status", r.byStatus); v("value", r.nValue); v("camera", r.byCamera);
}
// The id and value pair of one friend, an item of "values" in _STRU_FRIEND_VALUE_RS (command 651).
template <class V> void VisitItem(V& v, _STRU_FRIEND_VALUE_ITEM& r) { v("id", r.i64UserId); v("value", r.nValue); }
// A user id and a path, items of "images" in _STRU_IMAGE_LIST_RS, which commands 611 and 616 both
// carry.
template <class V> void VisitItem(V& v, _STRU_IMAGE_ITEM& r) { v("id", r.i64UserId); v("path", r.strPath); }
// Four fields of one picture in a text chat's "pictures" list (lstPictures of _STRU_TEXT_CHAT).
template <class V> void VisitItem(V& v, _STRU_CHAT_PICTURE& r) {
  v("name", r.strName); v("value", r.nValue); v("path", r.strPath); v("key", r.strKey);
}
// A chat font's colour, style and face name. _STRU_TEXT_CHAT holds its font through the pointer
// pFont, visited as "font", not in a list.
template <class V> void VisitItem(V& v, _STRU_CHAT_FONT& r) {
  v("color", r.nColor); v("style", r.byStyle); v("face", r.strFaceName);
}
// One community entry of the "communities" list in _STRU_COMMUNITY_LIST_RS (command 1251).
template <class V> void VisitItem(V& v, _STRU_COMMUNITY_LIST_ITEM& r) {
  v("id", r.nCommunityId); v("name", r.strName); v("value", r.byValue);
}
// wRecvMode is "recvmode", the same name that _STRU_COMMUNITY_SET_RQ and _STRU_COMMUNITY_DATA_RS
// use for their receive-mode fields.
template <class V> void VisitItem(V& v, _STRU_COMMUNITY_CONFIG_ITEM& r) {
  v("id", r.nCommunityId); v("type", r.byType); v("name", r.strName); v("recvmode", r.wRecvMode);
  v("text", r.strText); v("value", r.byValue);
}
// One community member, twelve fields in all. Six of them come from the six-slot strText array.
template <class V> void VisitItem(V& v, _STRU_COMMUNITY_MEMBER_ITEM& r) {
  v("id", r.i64UserId); v("nick", r.strNickName); v("face", r.wFace); v("role", r.byRole);
  // Each index from 0 to 5 is visited once, and a name's digit is its array index: "text3" reads
  // and writes strText[3].
  v("text0", r.strText[0]); v("text1", r.strText[1]); v("text2", r.strText[2]);
  v("text3", r.strText[3]); v("text4", r.strText[4]); v("text5", r.strText[5]);
  v("value", r.i64Value); v("byte", r.byValue);
}
// A user found by a search: seven fields, with byAddPolicy named "addpolicy".
template <class V> void VisitItem(V& v, _STRU_FIND_USER_INFO& r) {
  v("id", r.i64UserId); v("nick", r.strNickName); v("face", r.wFace); v("sex", r.bySex);
  v("status", r.byStatus); v("province", r.strProvince); v("addpolicy", r.byAddPolicy);
}
// A community found by a search: nine fields. creator and admin map to i64CreatorId and
// i64AdminId, and creatornick and adminnick map to the matching nick texts.
template <class V> void VisitItem(V& v, _STRU_FIND_COMMUNITY_INFO& r) {
  v("id", r.nCommunityId); v("name", r.strName); v("members", r.wMembers); v("value", r.wValue);
  v("creator", r.i64CreatorId); v("creatornick", r.strCreatorNick); v("admin", r.i64AdminId);
  v("adminnick", r.strAdminNick); v("policy", r.byJoinPolicy);
}

// ---- requests ----
template <class V> void VisitRecord(V& v, _STRU_SERVER_INFO_RQ& r) {
  // Server and proxy settings. This type does not appear in IM_RECORD_TABLE below, so no command
  // in that table maps to it.
  v("server", r.strServer); v("port", r.wServerPort); v("useproxy", r.byUseProxy);
  v("proxytype", r.byProxyType); v("proxyserver", r.strProxyServer); v("proxyport", r.wProxyPort);
  // Only the proxy password goes to v.Secret; proxyuser and the other six fields go to plain v.
  v("proxyuser", r.strProxyUser); v.Secret("proxypassword", r.strProxyPassword);
}
template <class V> void VisitRecord(V& v, _STRU_LOGIN_RQ& r) {
  // The password is this record's one Secret field. A capture therefore reads like account=abc
  // password=*** status=0.
  v("account", r.strAccount); v.Secret("password", r.strPassword); v("status", r.byStatus);
}
// Command 1202: four numbers for a user's status.
template <class V> void VisitRecord(V& v, _STRU_USER_STATUS_RQ& r) {
  v("id", r.i64UserId); v("second", r.nSecond); v("status", r.nStatus); v("value", r.nValue);
}
// op and kind take the byte members. oldname (strOldName) sits beside the new name (strName).
template <class V> void VisitRecord(V& v, _STRU_FRIEND_GROUP_OP_RQ& r) {
  v("op", r.byOperation); v("name", r.strName); v("oldname", r.strOldName); v("kind", r.byKind);
}
// Seven fields: op, kind and curkind are bytes, and curgroup and curkind pair with group and kind.
template <class V> void VisitRecord(V& v, _STRU_FRIEND_GROUP_RQ& r) {
  v("id", r.i64UserId); v("op", r.byOperation); v("text", r.strText); v("group", r.strGroup);
  v("kind", r.byGroupKind); v("curgroup", r.strCurGroup); v("curkind", r.byCurGroupKind);
}
// Command 1210: an id and a flag byte.
template <class V> void VisitRecord(V& v, _STRU_USER_INFO_RQ& r) { v("id", r.i64UserId); v("flag", r.byFlag); }
// User profile settings, twelve fields. custom and customfile are the byte and the text for the
// custom face.
template <class V> void VisitRecord(V& v, _STRU_USER_CONFIG_RQ& r) {
  v("kind", r.nKind); v("id", r.i64UserId); v("nick", r.strNickName); v("face", r.wFace);
  v("custom", r.byCustomFace); v("customfile", r.strCustomFace); v("sex", r.bySex); v("birthday", r.nBirthday);
  v("interests", r.nInterests); v("province", r.strProvince); v("city", r.strCity); v("area", r.strArea);
}
// Both signature requests name their text "text", while _STRU_USER_DETAIL_RS and
// _STRU_SIGNATURE_RS differ: the former calls it "signature" and the latter "text".
template <class V> void VisitRecord(V& v, _STRU_SIGNATURE_RQ& r) { v("text", r.strSignature); }
template <class V> void VisitRecord(V& v, _STRU_SIGNATURE_LIST_RQ& r) { v("id", r.i64UserId); }
// users is a whole list (lstUsers), handed to the visitor in one call, as is every lst member in
// this header.
template <class V> void VisitRecord(V& v, _STRU_SIGNATURE_NOTIFY_RQ& r) { v("text", r.strSignature); v("users", r.lstUsers); }
// Commands 610 and 615 differ only by the flag byte that 615's record adds.
template <class V> void VisitRecord(V& v, _STRU_USER_LIST_RQ& r) { v("id", r.i64UserId); v("users", r.lstUsers); }
template <class V> void VisitRecord(V& v, _STRU_USER_LIST_FLAG_RQ& r) {
  v("id", r.i64UserId); v("users", r.lstUsers); v("flag", r.byFlag);
}
template <class V> void VisitRecord(V& v, _STRU_FRIEND_DETAILS_RQ& r) { v("users", r.lstUsers); }
template <class V> void VisitRecord(V& v, _STRU_REGISTER_USER_RQ& r) {
  // Five text slots, text0 to text4 for strText[0] to strText[4]. An escaped value such as
  // text0=a%20b holds "a b".
  v("text0", r.strText[0]); v("text1", r.strText[1]); v("text2", r.strText[2]);
  v("text3", r.strText[3]); v("text4", r.strText[4]);
}
template <class V> void VisitRecord(V& v, _STRU_USER_QUERY_RQ& r) { v("id", r.i64UserId); }
// Command 658: an id, a number and a value.
template <class V> void VisitRecord(V& v, _STRU_SYSTEM_MSG_RQ& r) { v("id", r.i64UserId); v("number", r.nNumber); v("value", r.nValue); }
template <class V> void VisitRecord(V& v, _STRU_COMMUNITY_LIST_RQ& r) { v("id", r.i64UserId); }
// community is the community id and id the user id, the naming most community records here follow.
template <class V> void VisitRecord(V& v, _STRU_COMMUNITY_DATA_RQ& r) { v("community", r.nCommunityId); v("id", r.i64UserId); }
template <class V> void VisitRecord(V& v, _STRU_COMMUNITY_MEMBERS_RQ& r) { v("community", r.nCommunityId); }
template <class V> void VisitRecord(V& v, _STRU_COMMUNITY_STATE_RQ& r) { v("community", r.nCommunityId); }
// Command 1260: two ints and a byte, named value1, value2 and byte.
template <class V> void VisitRecord(V& v, _STRU_COMMUNITY_VALUE_RQ& r) {
  v("community", r.nCommunityId); v("value1", r.nValue1); v("value2", r.nValue2); v("byte", r.byValue);
}
// The community name appears twice, as name (strCommunityName) and name2 (strCommunityName2). The
// names must differ because a script's fields come in a FieldMap, which holds one value per name.
template <class V> void VisitRecord(V& v, _STRU_COMMUNITY_JOIN_RQ& r) {
  v("value1", r.wValue1); v("number", r.nNumber); v("community", r.nCommunityId);
  v("name", r.strCommunityName); v("byte", r.byValue); v("value2", r.wValue2); v("text1", r.strText1);
  v("nick", r.strNickName); v("name2", r.strCommunityName2);
}
// Ten fields for command 506. request is the free text strRequest.
template <class V> void VisitRecord(V& v, _STRU_COMMUNITY_JOIN_ASK_RQ& r) {
  v("number", r.nNumber); v("community", r.nCommunityId); v("name", r.strCommunityName);
  v("text", r.strText); v("value", r.nValue); v("admin", r.i64AdminId); v("id", r.i64UserId);
  v("nick", r.strNickName); v("face", r.wFace); v("request", r.strRequest);
}
// refused is a byte and answer is the text strAnswer.
template <class V> void VisitRecord(V& v, _STRU_COMMUNITY_JOIN_ANSWER_RQ& r) {
  v("number", r.nNumber); v("community", r.nCommunityId); v("name", r.strCommunityName);
  v("id", r.i64UserId); v("admin", r.i64AdminId); v("refused", r.byRefused); v("answer", r.strAnswer);
}
// value is i64Value and value2 is wValue, so the names here do not mirror the member names.
template <class V> void VisitRecord(V& v, _STRU_COMMUNITY_ANSWER_RQ& r) {
  v("number", r.nNumber); v("community", r.nCommunityId); v("name", r.strCommunityName);
  v("value", r.i64Value); v("text", r.strText); v("value2", r.wValue); v("id", r.i64UserId);
  v("nick", r.strNickName);
}
// inviter is i64InviterId, next to id for i64UserId.
template <class V> void VisitRecord(V& v, _STRU_COMMUNITY_INVITE_ANSWER_RQ& r) {
  v("refused", r.byRefused); v("number", r.nNumber); v("community", r.nCommunityId);
  v("name", r.strCommunityName); v("id", r.i64UserId); v("nick", r.strNickName); v("face", r.wFace);
  v("inviter", r.i64InviterId); v("text", r.strText);
}
template <class V> void VisitRecord(V& v, _STRU_COMMUNITY_REQUEST_RQ& r) {
  v("value", r.wValue); v("value1", r.nValue1); v("value2", r.nValue2); v("name", r.strCommunityName);
  v("value3", r.nValue3); v("value4", r.nValue4);
}
template <class V> void VisitRecord(V& v, _STRU_COMMUNITY_QUIT_RQ& r) {
  v("value", r.wValue); v("value1", r.nValue1); v("value2", r.nValue2); v("text", r.strText); v("byte", r.byValue);
}
// Eight fields; the password is the only one sent to v.Secret.
template <class V> void VisitRecord(V& v, _STRU_CREATE_COMMUNITY_RQ& r) {
  v("nick", r.strNickName); v("category", r.wCategory); v("policy", r.byJoinPolicy); v("hidden", r.byHidden);
  v("uniquename", r.strUniqueName); v("name", r.strName); v("intro", r.strIntroduction);
  // Going through v.Secret keeps this text out of any capture of command 520, which shows it as
  // "***".
  v.Secret("password", r.strPassword);
}
// The request's whole community list, under the name "communities" that the list and search
// notices also use.
template <class V> void VisitRecord(V& v, _STRU_COMMUNITY_CONFIG_RQ& r) { v("communities", r.lstCommunities); }
template <class V> void VisitRecord(V& v, _STRU_USER_COMMUNITY_RQ& r) { v("id", r.i64UserId); }
template <class V> void VisitRecord(V& v, _STRU_COMMUNITY_SET_RQ& r) {
  v("value1", r.wValue1); v("value2", r.wValue2); v("community", r.nCommunityId); v("class", r.wClass);
  v("recvmode", r.wRecvMode); v("value3", r.wValue3);
}
// card is one strCard text here, but an array of five in _STRU_COMMUNITY_NOTIFY_RQ. Commas are
// escaped, so a card "a,b" is written card=a%2Cb.
template <class V> void VisitRecord(V& v, _STRU_COMMUNITY_CARD_RQ& r) { v("community", r.nCommunityId); v("card", r.strCard); }
template <class V> void VisitRecord(V& v, _STRU_COMMUNITY_MANAGER_RQ& r) {
  v("community", r.nCommunityId); v("member", r.i64MemberId);
}
template <class V> void VisitRecord(V& v, _STRU_COMMUNITY_BASEINFO_RQ& r) {
  v("community", r.nCommunityId); v("name", r.strName); v("intro", r.strIntroduction); v("bulletin", r.strBulletin);
}
template <class V> void VisitRecord(V& v, _STRU_COMMUNITY_SUBADMIN_RQ& r) {
  v("community", r.nCommunityId); v("member", r.i64MemberId); v("manager", r.byManager);
}
// followed is the list lstFollowed, visited whole.
template <class V> void VisitRecord(V& v, _STRU_COMMUNITY_ATTENTION_RQ& r) {
  v("community", r.nCommunityId); v("setting", r.byMessageSetting); v("filter", r.byFilter);
  v("followed", r.lstFollowed);
}
template <class V> void VisitRecord(V& v, _STRU_COMMUNITY_VALIDINFO_RQ& r) {
  v("community", r.nCommunityId); v("policy", r.byJoinPolicy);
}
template <class V> void VisitRecord(V& v, _STRU_COMMUNITY_CLASS_RQ& r) {
  v("value", r.wValue); v("community", r.nCommunityId); v("class", r.nClass); v("byte", r.byValue);
}
// Nine fields, with the five-slot strCard array spread as card0 to card4.
template <class V> void VisitRecord(V& v, _STRU_COMMUNITY_NOTIFY_RQ& r) {
  v("byte", r.byValue); v("id", r.i64UserId); v("member", r.i64MemberId); v("community", r.nCommunityId);
  // Each slot from 0 to 4 is visited once; a change in the array size needs matching names here.
  v("card0", r.strCard[0]); v("card1", r.strCard[1]); v("card2", r.strCard[2]);
  v("card3", r.strCard[3]); v("card4", r.strCard[4]);
}
// Thirteen search fields for command 1208. birthfrom and birthto are texts, and sex is nSex.
template <class V> void VisitRecord(V& v, _STRU_FIND_USER_RQ& r) {
  v("kind", r.byKind); v("count", r.nCount); v("lastid", r.i64LastId); v("id", r.i64UserId);
  v("nick", r.strNickName); v("camera", r.byCamera); v("chat", r.byChat); v("province", r.strProvince);
  v("city", r.strCity); v("district", r.strDistrict); v("sex", r.nSex); v("birthfrom", r.strBirthFrom);
  v("birthto", r.strBirthTo);
}
// Six fields for command 500.
template <class V> void VisitRecord(V& v, _STRU_FIND_COMMUNITY_RQ& r) {
  v("position", r.wPosition); v("flags", r.byFlags); v("community", r.nCommunityId);
  v("category", r.wCategory); v("keyword", r.strKeyword); v("value", r.nValue);
}
// Command 1211: own is i64OwnId and id is i64UserId.
template <class V> void VisitRecord(V& v, _STRU_ADD_FRIEND_RQ& r) {
  v("id", r.i64UserId); v("text", r.strText); v("own", r.i64OwnId); v("nick", r.strNickName); v("face", r.wFace);
}
template <class V> void VisitRecord(V& v, _STRU_ADD_FRIEND_ANSWER_RQ& r) {
  v("answer", r.byAnswer); v("id", r.i64UserId); v("own", r.i64OwnId); v("nick", r.strNickName);
  v("face", r.wFace); v("text", r.strText);
}
// Both 1207 and 1310 carry this record. It has eleven fields, including the font pointer and the
// pictures list.
template <class V> void VisitRecord(V& v, _STRU_TEXT_CHAT& r) {
  v("reserved", r.nReserved); v("id", r.i64UserId); v("status", r.nStatus); v("nick", r.strNickName);
  // font hands the visitor the pointer pFont itself. pictures is lstPictures, whose items go
  // through VisitItem.
  v("face", r.nFace); v("text", r.strText); v("font", r.pFont); v("pictures", r.lstPictures);
  v("time", r.nTime); v("autoreply", r.byAutoReply); v("extra", r.byExtra);
}
// Command 1311: four fields.
template <class V> void VisitRecord(V& v, _STRU_SEND_REFUSED& r) {
  v("peer", r.i64PeerId); v("group", r.byGroup); v("reason", r.nReason); v("text", r.strText);
}
// Command 1262 wraps a whole chat record.
template <class V> void VisitRecord(V& v, _STRU_CMM_CHAT_CM& r) {
  // chat hands the embedded record oChat to the visitor as one field.
  v("community", r.nCommunityId); v("id", r.i64UserId); v("flag", r.byFlag); v("chat", r.oChat);
}
// Command 652: sender and receiver ids and two flag bytes.
template <class V> void VisitRecord(V& v, _STRU_CHAT_COMMAND_ID& r) {
  v("sender", r.i64SenderId); v("receiver", r.i64ReceiverId); v("flags", r.byFlags); v("extra", r.byExtra);
}
// Command 1270: size is dwFileSize and transfer is i64TransferId.
template <class V> void VisitRecord(V& v, _STRU_FILE_FT_RQ& r) {
  v("sender", r.i64SenderId); v("file", r.strFileName); v("size", r.dwFileSize);
  v("transfer", r.i64TransferId); v("extra", r.wExtra);
}
// Nine fields of command 1272; the address is a text and the port a separate number.
template <class V> void VisitRecord(V& v, _STRU_FILE_SIGNAL& r) {
  v("kind", r.byKind); v("from", r.i64FromId); v("to", r.i64ToId); v("transfer", r.i64TransferId);
  v("file", r.strFileName); v("size", r.dwFileSize); v("tag", r.wTag); v("address", r.strAddress);
  v("port", r.wPort);
}
// The bytes are carried but never written to a capture.
template <class V> void VisitRecord(V& v, _STRU_PICTURE_CHUNK& r) {
  // data goes to v.Secret rather than v. The other seven fields are visited as usual.
  v("from", r.i64FromId); v("to", r.i64ToId); v("community", r.nCommunityId); v("name", r.strName);
  v("size", r.dwSize); v("index", r.wIndex); v("count", r.wCount); v.Secret("data", r.strData);
}
// Command 1280: two ids and the bytes media1 and media2.
template <class V> void VisitRecord(V& v, _STRU_AV_INVITE& r) {
  v("caller", r.i64CallerId); v("callee", r.i64CalleeId); v("media1", r.byMedia1); v("media2", r.byMedia2);
}
// Command 1281: code is byCode.
template <class V> void VisitRecord(V& v, _STRU_AV_REPLY& r) {
  v("own", r.i64OwnId); v("peer", r.i64PeerId); v("code", r.byCode); v("media1", r.byMedia1); v("media2", r.byMedia2);
}
// Command 1282: only the own and peer ids.
template <class V> void VisitRecord(V& v, _STRU_AV_HANGUP& r) { v("own", r.i64OwnId); v("peer", r.i64PeerId); }
// Command 1283 uses the same kind, from, to, address and port names as _STRU_FILE_SIGNAL.
template <class V> void VisitRecord(V& v, _STRU_AV_MEDIA_ADDR& r) {
  v("kind", r.byKind); v("from", r.i64FromId); v("to", r.i64ToId); v("address", r.strAddress); v("port", r.wPort);
}

// ---- notices ----
template <class V> void VisitRecord(V& v, _STRU_LOGIN_RS& r) {
  // Login result of command 1300, seven fields; key is nLoginKey.
  v("result", r.nResult); v("id", r.i64UserId); v("time", r.nLoginTime); v("maxfriends", r.wMaxFriends);
  v("key", r.nLoginKey); v("curlevel", r.wCurLevel); v("level", r.i64UserLevel);
}
// Command 1301: a single list field, "groups".
template <class V> void VisitRecord(V& v, _STRU_GROUP_LIST_RS& r) { v("groups", r.lstGroups); }
// Command 1302: a single list field, "friends".
template <class V> void VisitRecord(V& v, _STRU_FRIEND_LIST_RS& r) { v("friends", r.lstFriends); }
template <class V> void VisitRecord(V& v, _STRU_LOGIN_OK_RS& r) { v("error", r.nError); }
// Carried by 1304 and 1257: a result byte, a community id and the "status" list.
template <class V> void VisitRecord(V& v, _STRU_STATUS_LIST_RS& r) {
  v("result", r.byResult); v("community", r.nCommunityId); v("status", r.lstStatus);
}
// User details for command 1319: 26 fields, the most of any record here. The date is kept as
// separate year, month and day fields.
template <class V> void VisitRecord(V& v, _STRU_USER_DETAIL_RS& r) {
  v("result", r.nResult); v("id", r.i64UserId); v("nick", r.strNickName); v("face", r.wFace);
  v("customface", r.byCustomFace); v("value", r.nValue); v("sex", r.bySex); v("year", r.wYear);
  v("month", r.byMonth); v("day", r.byDay); v("blood", r.byBlood); v("addpolicy", r.byAddPolicy);
  v("interests", r.nInterests); v("minutes", r.nOnlineMinutes); v("showpicture", r.byShowPicture);
  v("province", r.strProvince); v("city", r.strCity); v("area", r.strArea); v("realname", r.strRealName);
  v("school", r.strSchool); v("job", r.strJob); v("email", r.strEmail); v("phone", r.strPhone);
  v("homepage", r.strHomePage); v("intro", r.strIntroduction); v("signature", r.strSignature);
}
// Command 1322: a result, an id, an operation and a text.
template <class V> void VisitRecord(V& v, _STRU_FRIEND_CHANGE_RS& r) {
  v("result", r.byResult); v("id", r.i64UserId); v("op", r.byOperation); v("text", r.strText);
}
template <class V> void VisitRecord(V& v, _STRU_FRIEND_GROUP_CHANGE_RS& r) {
  v("result", r.byResult); v("op", r.byOperation); v("name", r.strName);
}
// Command 1400: one code.
template <class V> void VisitRecord(V& v, _STRU_STATUS_CODE_RS& r) { v("code", r.nCode); }
template <class V> void VisitRecord(V& v, _STRU_USER_STATUS_RS& r) { v("id", r.i64UserId); v("status", r.byStatus); }
template <class V> void VisitRecord(V& v, _STRU_FRIEND_VALUE_RS& r) { v("values", r.lstValues); }
template <class V> void VisitRecord(V& v, _STRU_SYSTEM_MSG_COUNT_RS& r) { v("latest", r.nLatest); }
// Command 659: ten fields. yearlow and yearhigh are wYearLow and wYearHigh.
template <class V> void VisitRecord(V& v, _STRU_SYSTEM_MSG_RS& r) {
  v("number", r.nNumber); v("kind", r.byKind); v("text", r.strText); v("provinces", r.strProvinces);
  v("cities", r.strCities); v("target", r.byTarget); v("yearlow", r.wYearLow); v("yearhigh", r.wYearHigh);
  v("popup1", r.wPopup1); v("popup2", r.wPopup2);
}
// Shared by 601, 603 and 605, so one change here alters all three.
template <class V> void VisitRecord(V& v, _STRU_SIGNATURE_RS& r) { v("result", r.byResult); v("id", r.i64UserId); v("text", r.strSignature); }
template <class V> void VisitRecord(V& v, _STRU_FACE_CHANGE_RS& r) { v("result", r.byResult); v("face", r.wFace); }
// Commands 611 and 616: base is strBaseAddress and images is the list.
template <class V> void VisitRecord(V& v, _STRU_IMAGE_LIST_RS& r) { v("base", r.strBaseAddress); v("images", r.lstImages); }
// In IM_RECORD_TABLE this notice is carried by 521, next to the request at 520.
template <class V> void VisitRecord(V& v, _STRU_CREATE_COMMUNITY_RS& r) {
  v("value", r.wValue); v("result", r.byResult); v("community", r.nCommunityId); v("name", r.strCommunityName);
}
// Command 536; its password goes to v.Secret, as the creation request's does.
template <class V> void VisitRecord(V& v, _STRU_COMMUNITY_PASSWORD_RS& r) {
  v("result", r.byResult); v("community", r.nCommunityId); v.Secret("password", r.strPassword);
}
template <class V> void VisitRecord(V& v, _STRU_COMMUNITY_LIST_RS& r) { v("communities", r.lstCommunities); }
// Command 1253: 23 fields, two of them lists (managers and ids2).
template <class V> void VisitRecord(V& v, _STRU_COMMUNITY_DATA_RS& r) {
  v("result", r.byResult); v("counter1", r.wCounter1); v("counter2", r.wCounter2); v("counter3", r.wCounter3);
  v("text", r.strText); v("name", r.strName); v("value1", r.wValue1); v("value", r.nValue);
  v("class", r.wClass); v("community", r.nCommunityId); v("byte", r.byValue1); v("intro", r.strIntroduction);
  v("bulletin", r.strBulletin); v("setting", r.byMessageSetting); v("recvmode", r.wRecvMode);
  v("value2", r.wValue2); v("value3", r.wValue3); v("owner", r.i64Owner); v("ownertext", r.strOwner);
  v("number2", r.i64Number2); v("text2", r.strText2); v("managers", r.lstManagers); v("ids2", r.lstIds2);
}
// Command 1255: a result, a community, the total and the members list.
template <class V> void VisitRecord(V& v, _STRU_COMMUNITY_MEMBERS_RS& r) {
  v("result", r.byResult); v("community", r.nCommunityId); v("total", r.wTotal); v("members", r.lstMembers);
}
template <class V> void VisitRecord(V& v, _STRU_COMMUNITY_VALUE_RS& r) { v("community", r.nCommunityId); v("result", r.byResult); }
// Command 1321: the result, counters and the users list.
template <class V> void VisitRecord(V& v, _STRU_FIND_USER_RS& r) {
  v("result", r.byResult); v("value", r.nValue); v("count", r.nCount); v("lastid", r.i64LastId); v("users", r.lstUsers);
}
// Command 501; its total is a byte (byTotal).
template <class V> void VisitRecord(V& v, _STRU_FIND_COMMUNITY_RS& r) {
  v("position", r.wPosition); v("result", r.byResult); v("total", r.byTotal); v("flags", r.byFlags);
  v("communities", r.lstCommunities);
}
// Command 524: a result, a user id and the communities list.
template <class V> void VisitRecord(V& v, _STRU_FIND_USER_COMMUNITY_RS& r) {
  v("result", r.byResult); v("id", r.i64UserId); v("communities", r.lstCommunities);
}

// Command 510: card is strCard and name is the community name.
template <class V> void VisitRecord(V& v, _STRU_COMMUNITY_MEMBER_IN_RS& r) {
  v("community", r.nCommunityId); v("member", r.i64MemberId); v("nick", r.strNickName); v("face", r.wFace);
  v("name", r.strCommunityName); v("card", r.strCard);
}
template <class V> void VisitRecord(V& v, _STRU_COMMUNITY_JOIN_RS& r) {
  v("result", r.byResult); v("community", r.nCommunityId); v("name", r.strCommunityName);
}
// Command 511: only the community and the member.
template <class V> void VisitRecord(V& v, _STRU_COMMUNITY_MEMBER_OUT_RS& r) {
  v("community", r.nCommunityId); v("member", r.i64MemberId);
}
// One type for eight commands, 513 through 533 in IM_RECORD_TABLE, each with these three fields.
template <class V> void VisitRecord(V& v, _STRU_COMMUNITY_RESULT_RS& r) {
  v("result", r.byResult); v("community", r.nCommunityId); v("member", r.i64MemberId);
}

// Command numbers and the record type each carries (1900 has no base).
#define IM_RECORD_TABLE(X)                                                                       \
  X(1200, _STRU_LOGIN_RQ) X(1202, _STRU_USER_STATUS_RQ) X(1206, _STRU_FRIEND_GROUP_OP_RQ)          \
  X(1207, _STRU_TEXT_CHAT) X(1208, _STRU_FIND_USER_RQ) X(1209, _STRU_FRIEND_GROUP_RQ)              \
  X(1203, _STRU_USER_CONFIG_RQ)                                                                    \
  X(1210, _STRU_USER_INFO_RQ) X(1211, _STRU_ADD_FRIEND_RQ) X(1212, _STRU_ADD_FRIEND_ANSWER_RQ)     \
  X(1250, _STRU_COMMUNITY_LIST_RQ) X(1252, _STRU_COMMUNITY_DATA_RQ)                                \
  X(1254, _STRU_COMMUNITY_MEMBERS_RQ) X(1256, _STRU_COMMUNITY_STATE_RQ)                            \
  X(1260, _STRU_COMMUNITY_VALUE_RQ) X(1262, _STRU_CMM_CHAT_CM) X(1270, _STRU_FILE_FT_RQ)           \
  X(1280, _STRU_AV_INVITE) X(1281, _STRU_AV_REPLY) X(1282, _STRU_AV_HANGUP)                        \
  X(600, _STRU_SIGNATURE_RQ) X(602, _STRU_SIGNATURE_LIST_RQ) X(604, _STRU_SIGNATURE_NOTIFY_RQ)     \
  X(610, _STRU_USER_LIST_RQ) X(615, _STRU_USER_LIST_FLAG_RQ) X(650, _STRU_FRIEND_DETAILS_RQ)       \
  X(652, _STRU_CHAT_COMMAND_ID) X(653, _STRU_REGISTER_USER_RQ) X(655, _STRU_USER_QUERY_RQ)         \
  X(658, _STRU_SYSTEM_MSG_RQ) X(500, _STRU_FIND_COMMUNITY_RQ) X(504, _STRU_COMMUNITY_JOIN_RQ)      \
  X(506, _STRU_COMMUNITY_JOIN_ASK_RQ) X(507, _STRU_COMMUNITY_JOIN_ANSWER_RQ)                       \
  X(508, _STRU_COMMUNITY_ANSWER_RQ) X(509, _STRU_COMMUNITY_INVITE_ANSWER_RQ)                       \
  X(516, _STRU_COMMUNITY_REQUEST_RQ) X(518, _STRU_COMMUNITY_QUIT_RQ)                               \
  X(520, _STRU_CREATE_COMMUNITY_RQ) X(521, _STRU_CREATE_COMMUNITY_RS)                              \
  X(522, _STRU_COMMUNITY_CONFIG_RQ) X(523, _STRU_USER_COMMUNITY_RQ) X(531, _STRU_COMMUNITY_SET_RQ) \
  X(535, _STRU_COMMUNITY_CLASS_RQ) X(537, _STRU_COMMUNITY_NOTIFY_RQ)                               \
  X(512, _STRU_COMMUNITY_CARD_RQ) X(514, _STRU_COMMUNITY_MANAGER_RQ) X(525, _STRU_COMMUNITY_BASEINFO_RQ) \
  X(527, _STRU_COMMUNITY_SUBADMIN_RQ) X(529, _STRU_COMMUNITY_ATTENTION_RQ)                         \
  X(532, _STRU_COMMUNITY_VALIDINFO_RQ)                                                             \
  X(1300, _STRU_LOGIN_RS) X(1301, _STRU_GROUP_LIST_RS) X(1302, _STRU_FRIEND_LIST_RS)               \
  X(1303, _STRU_LOGIN_OK_RS) X(1304, _STRU_STATUS_LIST_RS) X(1257, _STRU_STATUS_LIST_RS)           \
  X(1306, _STRU_FACE_CHANGE_RS) X(1309, _STRU_FRIEND_GROUP_CHANGE_RS) X(1310, _STRU_TEXT_CHAT)     \
  X(1311, _STRU_SEND_REFUSED)                                                                      \
  X(1319, _STRU_USER_DETAIL_RS) X(1321, _STRU_FIND_USER_RS) X(1322, _STRU_FRIEND_CHANGE_RS)        \
  X(1400, _STRU_STATUS_CODE_RS) X(501, _STRU_FIND_COMMUNITY_RS) X(524, _STRU_FIND_USER_COMMUNITY_RS) \
  X(536, _STRU_COMMUNITY_PASSWORD_RS) X(601, _STRU_SIGNATURE_RS) X(603, _STRU_SIGNATURE_RS)        \
  X(605, _STRU_SIGNATURE_RS) X(611, _STRU_IMAGE_LIST_RS) X(616, _STRU_IMAGE_LIST_RS)               \
  X(651, _STRU_FRIEND_VALUE_RS) X(656, _STRU_USER_STATUS_RS) X(657, _STRU_SYSTEM_MSG_COUNT_RS)     \
  X(659, _STRU_SYSTEM_MSG_RS) X(1251, _STRU_COMMUNITY_LIST_RS) X(1253, _STRU_COMMUNITY_DATA_RS)    \
  X(1255, _STRU_COMMUNITY_MEMBERS_RS) X(1261, _STRU_COMMUNITY_VALUE_RS)                          \
  X(1272, _STRU_FILE_SIGNAL) X(1283, _STRU_AV_MEDIA_ADDR) X(1285, _STRU_PICTURE_CHUNK)             \
  X(505, _STRU_COMMUNITY_JOIN_RS)                                                                  \
  X(510, _STRU_COMMUNITY_MEMBER_IN_RS) X(511, _STRU_COMMUNITY_MEMBER_OUT_RS)                       \
  X(513, _STRU_COMMUNITY_RESULT_RS) X(515, _STRU_COMMUNITY_RESULT_RS)                              \
  X(517, _STRU_COMMUNITY_RESULT_RS) X(519, _STRU_COMMUNITY_RESULT_RS)                              \
  X(526, _STRU_COMMUNITY_RESULT_RS) X(528, _STRU_COMMUNITY_RESULT_RS)                              \
  X(530, _STRU_COMMUNITY_RESULT_RS) X(533, _STRU_COMMUNITY_RESULT_RS)
