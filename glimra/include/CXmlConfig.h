// Access to a user's emoticon catalogue "Users\<id>\Recv\Recv_Info.xml" under
// the program folder. CBaseXmlConfig prepares the folders and the default
// catalogue; CXmlConfig reads the catalogue and edits it one element at a
// time, each edit loading and saving the whole file (saves replace the file in
// one step).
#pragma once

#include <VeskAfx.h>

#include <string>

#include "GlimraApi.h"
#include "GlimraRecords.h"

class GLIMRA_API CBaseXmlConfig {
 public:
  CBaseXmlConfig();
  CBaseXmlConfig(const CBaseXmlConfig& other);
  CBaseXmlConfig& operator=(const CBaseXmlConfig& other);
  virtual ~CBaseXmlConfig();

  // The account number whose catalogue is meant; only digits name a folder.
  bool SetId(const char* lpszId);
  // Makes the user's folders and, when missing or damaged (kept as ".bak"),
  // the default catalogue with the 124 built-in faces. true when a sound
  // catalogue is there afterwards.
  bool Write();

 protected:
  CString m_strId;
};

class GLIMRA_API CXmlConfig {
 public:
  CXmlConfig();
  CXmlConfig(const CXmlConfig& other);
  CXmlConfig& operator=(const CXmlConfig& other);
  virtual ~CXmlConfig();

  // Stores the catalogue file's path; touches no file.
  void Load(const char* lpszPath);
  // Appends every group of the file (nothing when it cannot be read).
  void ReadFile(tagRecv& recv);

  // Each edit returns whether the file was saved with the change.
  bool AddGroup(const char* lpszName);
  bool DelGroup(const char* lpszName);
  bool AddFileInfo(const char* lpszGroup, const char* lpszFile);
  bool DelFileInfo(const char* lpszGroup, const char* lpszFile);
  // Refuses an empty name, "默认" and the name of another group.
  bool ReNameGroup(const char* lpszOldName, const char* lpszNewName);
  // The folder of the default group (true) or of every other group (false),
  // relative to the catalogue folder; empty when the file cannot be read.
  std::string GetImagePath(bool bDefaultGroup);

 protected:
  void TrimSpace(std::string& text);

  std::string m_strPath;
};
