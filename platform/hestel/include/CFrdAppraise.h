// A friend's appraisals, read from the appraisal file that the download of
// kind 8 writes ("<program folder>\Images\Advert\<id>.XML"):
//
//   <FrdAppraise time="1700000000">
//     <Appraise words="热心" class="Class2" author="小维"/>
//     ...
//   </FrdAppraise>
//
// time is the appraisals' version (compared with the friend's appraisal time);
// words, class and author are GBK texts. A class name keeps only the letters,
// digits and "_" of the file's value (anything else is dropped), so it can be
// used as a style name. At most kMaxAppraisals entries are read.
#pragma once

#include <string>
#include <vector>

#include "HestelApi.h"

struct tagFrdAppraise {
  std::string strWords;   // the appraisal's words
  std::string strClass;   // its style class, may be empty
  std::string strAuthor;  // who wrote it
};

class HESTEL_API CFrdAppraise {
 public:
  CFrdAppraise();
  ~CFrdAppraise();

  // False (and no appraisals) when the file is missing or not an appraisal
  // file; an entry without words is skipped.
  bool ReadFrdAppXML(const char* pszPath);
  // The same from the file's text.
  bool ReadFrdAppText(const std::string& text);
  long GetLongTime() const { return m_time; }
  int GetFrdAppCount() const { return static_cast<int>(m_items.size()); }
  // Null for an index out of range.
  tagFrdAppraise* GetFrdAppInfo(int nIndex);

  static const int kMaxAppraisals = 1000;

 private:
  long m_time = 0;
  std::vector<tagFrdAppraise> m_items;
};
