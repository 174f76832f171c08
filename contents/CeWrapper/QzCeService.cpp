// QzCeService: the fields and defaults every contents editor inherits.
#include "QzCeWrapper.h"

// Holds the state a contents editor works on: window, list and component pointers, the XML text,
// the code page and a list of named values. The setters fill it before Run, a derived editor
// overrides Run to read it, and GetXml hands the text back afterwards. The base Run ignores its
// parameters and reports not saved.
QzCeService::QzCeService()
    : m_pParentWnd(nullptr),
      m_nCodePage(QzGetLocaleCP()),
      m_strXml(),
      m_basicProps(),
      m_pCompList(nullptr),
      m_pComponent(nullptr)
{
}

QzCeService::QzCeService(const QzCeService& other)
    : Qz_Service(other),
      m_pParentWnd(other.m_pParentWnd),
      m_nCodePage(other.m_nCodePage),
      m_strXml(other.m_strXml),
      m_basicProps(),
      m_pCompList(other.m_pCompList),
      m_pComponent(other.m_pComponent)
{
  // The list starts empty and takes its entries through Assign, so later changes to the copy leave
  // the source's values alone. The three pointers are merely shared.
  m_basicProps.Assign(other.m_basicProps);
}

QzCeService& QzCeService::operator=(const QzCeService& other)
{
  if (this == &other) return *this;
  Qz_Service::operator=(other);
  m_pParentWnd = other.m_pParentWnd;
  m_nCodePage = other.m_nCodePage;
  m_strXml = other.m_strXml;
  m_basicProps.Assign(other.m_basicProps);
  m_pCompList = other.m_pCompList;
  m_pComponent = other.m_pComponent;
  return *this;
}

QzCeService::~QzCeService() {}

int QzCeService::Run(CeRunParams*) { return QZCE_RUN_NOT_SAVED; }

void QzCeService::SetParentWnd(CWnd* parent) { m_pParentWnd = parent; }

void QzCeService::SetComponentList(Qz_NxdCompList* list) { m_pCompList = list; }

void QzCeService::SetComponent(Qz_Component* component) { m_pComponent = component; }

int QzCeService::GetXml(Qz_WString& xml)
{
  xml = m_strXml;
  return 1;
}

int QzCeService::SetXml(const wchar_t* xml)
{
  m_strXml = xml ? xml : L"";
  return 1;
}

void QzCeService::SetCodePage(UINT codePage)
{
  m_nCodePage = codePage ? codePage : QzGetLocaleCP();
}

int QzCeService::SetBasicProperty(const wchar_t* name, const Qz_Variant& value, int overwrite)
{
  if (!name || !*name) return 0;
  int at = m_basicProps.FindId(name);
  if (at < 0) return m_basicProps.Add(name, value) >= 0 ? 1 : 0;
  if (!overwrite) return 0;
  // Add on a known name replaces in place, so success means the same index comes back: with the
  // name at index 2, an answer other than 2 gives 0.
  return m_basicProps.Add(name, value) == at ? 1 : 0;
}

const Qz_Variant* QzCeService::GetBasicProperty(const wchar_t* name) const
{
  if (!name || !*name) return nullptr;
  int at = m_basicProps.FindId(name);
  return at < 0 ? nullptr : m_basicProps.GetItem(at);
}
