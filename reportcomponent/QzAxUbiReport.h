// Qz_AxUbiReport: the report component. It hosts the report viewer control
// ("UBIVIEWERX.UbiViewerXCtrl.1") on a form and gives the form's script 18
// properties (the standard ones, three passed through to the viewer, two
// file references resolved to local paths, four reserved) and 3 methods
// (SetDataset hands a dataset of the form to the viewer as a record set,
// SetCommonImage a project image as a picture; SetDatasetFromApp is
// reserved). Its platform texts are narrow, in the ANSI code page; it reaches
// the host base through the narrow facade.
#pragma once

#include <qz/QzAx330Compat.h>

#define QZ_UBIVIEWER_PROGID "UBIVIEWERX.UbiViewerXCtrl.1"

class Qz_AxUbiReport : public Qz_AxComponent {
 public:
  Qz_AxUbiReport();
  ~Qz_AxUbiReport() override;

  int GetOwnPropMapCount() override;
  _EXPR_OBJPROP_INFO* GetOwnPropertyMap() override;
  int GetOwnMethodMapCount() override;
  _EXPR_OBJMETHOD_INFO* GetOwnMethodMap() override;

  // The edges of the standard rows that the base gives read-only.
  int set_Right(Qz_VariantList*, const Qz_Variant& v);
  int set_Bottom(Qz_VariantList*, const Qz_Variant& v);
  // Written as every component is, without the two edges: they follow from
  // the place and the size, and read back before Top or Left they would
  // change the size.
  int SaveXML(Qz_DOMElement* parent, const wchar_t* tag) override;

  // Passed through to the viewer's property of the same name; answer 0.
  int get_resource(Qz_VariantList*, Qz_Variant& out);
  int set_resource(Qz_VariantList*, const Qz_Variant& v);
  int get_ServletURL1(Qz_VariantList*, Qz_Variant& out);
  int set_ServletURL1(Qz_VariantList*, const Qz_Variant& v);
  int get_ServletURL2(Qz_VariantList*, Qz_Variant& out);
  int set_ServletURL2(Qz_VariantList*, const Qz_Variant& v);

  // Kept as given; the viewer gets the resolved local path, and keeps its
  // value when the text resolves to none. Answer 0.
  int get_fileURL(Qz_VariantList*, Qz_Variant& out);
  int set_fileURL(Qz_VariantList*, const Qz_Variant& v);
  int get_jrfFileDir(Qz_VariantList*, Qz_Variant& out);
  int set_jrfFileDir(Qz_VariantList*, const Qz_Variant& v);

  // Declared rows that do nothing: answer -2.
  int ReservedRoutine(Qz_VariantList*, Qz_Variant&);
  int ReservedSetRoutine(Qz_VariantList*, const Qz_Variant&);

  // SetDataset(sqlId, datasetName): 0, or QZ_ERR_ARGCOUNT for other than two
  // arguments. The result is 1 when the viewer took the data, 0 when it
  // answered otherwise, unset when no call was made.
  int SetDataset(Qz_VariantList* args, Qz_Variant& result);
  // SetCommonImage(id, imageId): what the viewer's call answered; -1 when the
  // project has no such image; QZ_ERR_ARGCOUNT for other than two arguments.
  int SetCommonImage(Qz_VariantList* args, Qz_Variant& result);

  // "grp::file" to the local path the viewer reads: 0, or -1 when the text
  // names no group of the project, or no local file.
  int ResolveFileURL(const Qz_AString& text, Qz_AString& path);

 private:
  int PassThroughGet(const char* name, Qz_Variant& out);
  int PassThroughSet(const char* name, const Qz_Variant& v);
  int SetFileProperty(const char* name, Qz_AString& stored, const Qz_Variant& v);
  // The viewer's method by its type information's dispatch id; args in
  // dispatch order (cleared after the call). S_OK or the failure.
  HRESULT InvokeViewer(DISPID id, VARIANT* args, UINT count, VARIANT* result);

  Qz_AString m_strFileURL;
  Qz_AString m_strJrfFileDir;
};
