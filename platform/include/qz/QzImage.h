// Project images of QzPlatformLib320U: one image (its id, name text and the
// file's own bytes) and the image list with its block format.
//
// Image block: the bytes 0x54 0x00; per image a u32 length and the id in
// the ANSI code page, a u32 length and the name text in the ANSI code page,
// a u32 length and the image bytes; a u32 image count at the end. Every u32
// is little endian. The block may be wrapped by Qz_Compress (method 2);
// readers take both forms.
#pragma once

#include <qz/QzBaseLib.h>
#include <qz/QzClassLib.h>
#include <qz/QzPlatExport.h>

class QZPLAT_API Qz_ImageItem {
 public:
  Qz_ImageItem();
  Qz_ImageItem(const wchar_t* id, const wchar_t* name, const Qz_Buffer& bytes);

  const Qz_WString& GetID() const { return m_strID; }
  void SetID(const wchar_t* id) { m_strID.Set(id); }
  // The file name, or the extension alone.
  const Qz_WString& GetName() const { return m_strName; }
  void SetName(const wchar_t* name) { m_strName.Set(name); }
  // The text after the name's last ".", or the whole name without one.
  Qz_WString GetExt() const;
  const Qz_Buffer& GetBytes() const { return m_bytes; }
  void SetBytes(const Qz_Buffer& bytes) { m_bytes = bytes; }
  // Set when the bytes are a packed DIB (no file header).
  int IsDIB() const { return m_bDIB; }
  void SetDIB(int dib) { m_bDIB = dib; }

  // A new bitmap of the image (the caller deletes it), or null. BMP files
  // and packed DIBs are read directly; GIF (its first frame), JPEG and ICO
  // through the system's picture loader.
  HBITMAP CreateBitmap() const;
  // The bytes as they are stored.
  const Qz_Buffer& GetSaveBuffer() const { return m_bytes; }

 private:
  Qz_WString m_strID;
  Qz_WString m_strName;
  Qz_Buffer m_bytes;
  int m_bDIB;
};

class QZPLAT_API Qz_ImageItemList {
 public:
  Qz_ImageItemList();
  Qz_ImageItemList(const Qz_ImageItemList& other);
  Qz_ImageItemList& operator=(const Qz_ImageItemList& other);
  ~Qz_ImageItemList();

  // Replaces the list by the images of a block (compressed or not).
  // Answers the image count, or -1 (the list left empty) for a block that
  // is cut, damaged or not an image block.
  int SetStream(const Qz_Buffer& block);
  // The block of the list; compressed with method 2 when compress is set.
  Qz_Buffer GetSaveBuffer(int compress = 0) const;

  int Count() const { return m_items.Count(); }
  // Null outside the list.
  Qz_ImageItem* GetAt(int i) const;
  // By id without regard to case; null when absent.
  Qz_ImageItem* GetItem(const wchar_t* id) const;
  // An image of the same id is replaced in place; answers the index.
  int Add(const Qz_ImageItem& item);
  // Answers 1 when removed.
  int Remove(const wchar_t* id);
  void Clear();

 private:
  Qz_PtrList m_items;  // Qz_ImageItem*
};
