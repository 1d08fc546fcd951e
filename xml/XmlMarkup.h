// An XML document held as a tree, edited through a cursor: a current parent, a
// current element below it and a current child below that element. Text bytes
// are passed through unchanged (GBK or UTF-8 alike); only the five markup
// characters are escaped. Portable (no <windows.h>): the Windows CXmlHelper
// wraps it with files and encryption.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace xmldoc {

class CXmlMarkup {
 public:
  CXmlMarkup();

  // Replaces the document with the parsed text. A text that is not
  // well-formed leaves an empty document and returns false. Text before the
  // first element (declaration, comments, doctype) is kept as the prolog.
  bool SetDoc(const std::string& text);
  // The document as text: the prolog, then every top-level element.
  std::string GetDoc() const;
  bool IsEmpty() const;

  // Cursor: everything back to the top level, nothing current.
  void ResetPos();
  // Next sibling element named name (any name when empty) after the current
  // element, or the first one when none is current; it becomes current.
  bool FindElem(const std::string& name = std::string());
  // Next child named name after the current child of the current element;
  // when no element is current, the first top-level element becomes current.
  bool FindChildElem(const std::string& name = std::string());
  // The current child becomes the current element (its parent the new parent).
  bool IntoElem();
  // Back up one level: the parent becomes current, the former current element
  // its current child.
  bool OutOfElem();

  std::string GetTagName() const;
  std::string GetAttrib(const std::string& name) const;
  std::string GetChildAttrib(const std::string& name) const;
  bool SetAttrib(const std::string& name, const std::string& value);
  bool SetAttrib(const std::string& name, long long value);
  bool SetChildAttrib(const std::string& name, const std::string& value);
  std::string GetData() const;
  bool SetData(const std::string& value);
  std::string GetChildData() const;

  // New sibling after the current element (at the end of the level when none
  // is current); it becomes current, with no current child.
  bool AddElem(const std::string& name, const std::string& data = std::string());
  // New child after the current child of the current element; it becomes the
  // current child.
  bool AddChildElem(const std::string& name, const std::string& data = std::string());
  // Removes the current element with its children; the previous sibling (or
  // none) becomes current.
  bool RemoveElem();

  // Limits that keep hostile input from exhausting the stack or memory.
  static const size_t kMaxDepth = 256;
  static const size_t kMaxDocumentBytes = 64u * 1024u * 1024u;

 private:
  struct Node {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attribs;
    std::string data;
    int parent = -1;
    std::vector<int> children;
    mutable size_t slot = 0;  // where it last stood among its parent's children
  };

  // Index of node among its parent's children (size() when not there); the
  // remembered slot makes walks and appends over long lists linear.
  size_t SlotOf(int node) const;

  int NewNode(const std::string& name, int parent);
  int NextSibling(int parent, int after, const std::string& name) const;
  int InsertAfter(int parent, int after, const std::string& name, const std::string& data);
  void Detach(int node, int* previous);
  bool ValidName(const std::string& name) const;
  // Sets or adds an attribute of a node (0, the document, has none).
  bool SetAttribOf(int node, const std::string& name, const std::string& value);
  void Write(int node, std::string& out) const;
  static std::string* FindAttrib(Node& node, const std::string& name);
  static const std::string* FindAttrib(const Node& node, const std::string& name);

  std::vector<Node> m_nodes;  // 0 is the document itself
  std::string m_prolog;
  int m_parent = 0;
  int m_pos = 0;    // 0: none current
  int m_child = 0;  // 0: none current
};

}  // namespace xmldoc
