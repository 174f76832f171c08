// "Bind Business Service": a service dataset of the explorer's Data tree
// dropped on the dataset editor. The developer picks columns, and chooses
// between a new dataset, copying the layout and binding the service; the
// answer is an NxdServiceBinding for the editor's model.
#pragma once

#include <mfclayer.h>

#include "NxdBindServiceChoice.h"
#include "NxdDatasetModel.h"

enum NxdBindServiceControl : UINT {
  kBindSvcCreateNew = 1307,
  kBindSvcBind = 1308,
  kBindSvcCopyLayout = 1309,
  kBindSvcTarget = 1311,
  kBindSvcMessage = 1081,
  kBindSvcDatasetId = 1029,
  kBindSvcLeft = 1185,
  kBindSvcRight = 1187,
  kBindSvcAdd = 1105,
  kBindSvcAddAll = 1310,
  kBindSvcRemove = 1107,
};

class CDlgBindService : public CDialog {
 public:
  explicit CDlgBindService(CWnd* parent = nullptr);
  // The dropped service dataset, the service's identity, the dataset dropped
  // on (empty: none) and the id proposed for a new dataset.
  void Prepare(const Qz_Dataset& serviceDataset, const wchar_t* serviceId, const wchar_t* target,
               const wchar_t* proposedId);
  INT_PTR DoModal() override;
  const NxdServiceBinding& GetBinding() const { return m_binding; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void ShowChosen();
  std::vector<int> SelectedOf(UINT list) const;
  void EnableMoves();

  NxdBindServiceChoice m_choice;
  NxdServiceBinding m_binding;
  Qz_WString m_proposedId;
  std::vector<WORD> m_template;
};
