// The undo and redo lists: committing the pending record as one step and
// applying a step, whose opposite the model operations write as they run.
#include "QzGridCtseEditor.h"

namespace {
int ReadNumber(const Qz_DOMElement& e, const wchar_t* name, int& value)
{
    Qz_NamedStr* attr = const_cast<Qz_DOMElement&>(e).GetAttrItem(name);
    if (!attr) return 0;
    value = attr->GetValue().ToInteger();
    return 1;
}

int ReadText(const Qz_DOMElement& e, const wchar_t* name, Qz_WString& value)
{
    Qz_NamedStr* attr = const_cast<Qz_DOMElement&>(e).GetAttrItem(name);
    if (!attr) return 0;
    value = attr->GetValue();
    return 1;
}
}  // namespace

int QzGridCtseEditor::CommitUndoStep(int toRedo)
{
    if (m_pending.GetCount() == 0) return -1;
    if (m_form && m_pending.GetRoot().GetAttrStr(L"form").IsEmpty() && !m_pending.GetRoot().GetAttrItem(L"form"))
        m_pending.GetRoot().AddAttrStr(L"form", m_form->GetId());
    Step step;
    if (!step.record.CopyFrom(m_pending)) return -1;
    step.serial = m_nextSerial++;
    std::vector<Step>& list = toRedo ? m_redo : m_undo;
    list.push_back(step);
    m_pending.Clear();
    // A new edit makes the redo steps meaningless: they refer to the
    // contents before it.
    if (!toRedo) m_redo.clear();
    return (int)list.size() - 1;
}

const qgcUndoItem* QzGridCtseEditor::GetUndoStep(int i) const
{
    return i >= 0 && i < (int)m_undo.size() ? &m_undo[i].record : nullptr;
}

int QzGridCtseEditor::IsModified() const
{
    const int top = m_undo.empty() ? 0 : m_undo.back().serial;
    return top != m_savedSerial;
}

void QzGridCtseEditor::MarkSaved() { m_savedSerial = m_undo.empty() ? 0 : m_undo.back().serial; }

void QzGridCtseEditor::ClearUndo()
{
    m_undo.clear();
    m_redo.clear();
    m_savedSerial = 0;
}

int QzGridCtseEditor::UndoRedo(int redo)
{
    std::vector<Step>& from = redo ? m_redo : m_undo;
    std::vector<Step>& to = redo ? m_undo : m_redo;
    if (from.empty() || from.back().record.GetCount() == 0) return 0;
    const Step step = from.back();
    if (!ApplyUndoRecord(step.record)) {
        // The elements applied before the broken one are taken back, so that
        // the step, which stays, finds the contents it was made for.
        qgcUndoItem partial;
        partial.CopyFrom(m_pending);
        m_pending.Clear();
        ApplyUndoRecord(partial);
        m_pending.Clear();
        return 0;
    }
    from.pop_back();
    if (m_pending.GetCount() > 0) {
        if (m_form && !m_pending.GetRoot().GetAttrItem(L"form")) m_pending.GetRoot().AddAttrStr(L"form", m_form->GetId());
        Step opposite;
        opposite.record.CopyFrom(m_pending);
        // The opposite keeps the step's serial: redoing it gives back the
        // state the step stood for.
        opposite.serial = step.serial;
        to.push_back(opposite);
        m_pending.Clear();
    }
    if (m_form && m_owner) {
        int band, index;
        m_form->GetAnchor(band, index);
        m_owner->Notify(GNC_SELECTION, band, index, -1);
        m_owner->Redraw();
    }
    return 1;
}

int QzGridCtseEditor::ApplyUndoRecord(const qgcUndoItem& record)
{
    const Qz_WString id = record.GetRoot().GetAttrStr(L"form");
    m_recordFormId = id;
    QzGridCtseForm* form = m_form;
    const int formatStep = record.GetCount() > 0 && record.GetElement(0)->GetAttrStr(L"action").ToInteger() == GUA_FORMAT_DELETED;
    if (!formatStep && !id.IsEmpty() && (!form || form->GetId().CompareNoCase(id) != 0)) {
        form = m_owner ? m_owner->SelectFormatById(id) : nullptr;
        if (!form) return 0;
        m_form = form;
    }
    for (int i = record.GetCount() - 1; i >= 0; --i) {
        const Qz_DOMElement* e = record.GetElement(i);
        int action;
        if (!e || !ReadNumber(*e, L"action", action)) return 0;
        if (action < GUA_COLUMN_PROPERTY || action > GUA_FORMAT_DELETED) continue;
        if (!ApplyElement(form, *e)) return 0;
    }
    if (form) {
        form->LayoutColumns(m_componentWidth);
        form->UpdateRowCounts();
    }
    return 1;
}

// A replaced cell is restored whole: its values go back to the defaults
// before the saved element is laid on it, since the element leaves out the
// values at their defaults. The opposite is the cell as it stood. The cell
// gets back what it was read from, kept beside the saved element, so that
// it is written as it was before the step.
void QzGridCtseEditor::RestoreCell(QzGridCtseForm& form, int band, int index, const Qz_DOMElement& element, int kind)
{
    const Qz_GridCell* current = form.GetCell(band, index);
    const Qz_DOMElement* saved = element.GetChildElement(0);
    if (!current || !saved) return;
    form.AddCellUndo(&m_pending, kind, band, index, *current);
    Qz_GridCell plain;
    plain.col = current->col;
    plain.row = current->row;
    plain.colspan = current->colspan;
    plain.rowspan = current->rowspan;
    form.ReplaceCell(nullptr, band, index, plain);
    form.SetCellFromXml(nullptr, band, index, *saved, 1);
    form.RestoreReadForm(band, index, element);
}

int QzGridCtseEditor::ApplyElement(QzGridCtseForm*& form, const Qz_DOMElement& e)
{
    int action = 0, idx = 0, type = 0;
    Qz_WString id, val;
    ReadNumber(e, L"action", action);
    const Qz_DOMElement* saved = e.GetChildElement(0);
    switch (action) {
    case GUA_COLUMN_PROPERTY:
        if (!form || !ReadNumber(e, L"idx", idx) || !ReadText(e, L"id", id) || !ReadText(e, L"val", val)) return 0;
        // A fixed side comes back even where a cell now spans the column's
        // border, which a fix change of the user's would refuse.
        if (id.CompareNoCase(L"fix") == 0) form->RestoreColumnFix(&m_pending, idx, val);
        else form->SetColumnProperty(&m_pending, idx, id, val, 0);
        return 1;
    case GUA_COLUMN_ADDED:
    case GUA_COLUMN_INSERTED:
        if (!form || !ReadNumber(e, L"idx", idx)) return 0;
        form->DeleteColumn(&m_pending, idx);
        return 1;
    case GUA_COLUMN_DELETED:
        if (!form || !ReadNumber(e, L"idx", idx) || !saved) return 0;
        {
            // The column comes back as it was saved. Its fixed side is not
            // set through the rules of a fix change, which a cell spanning
            // its place (restored before it) would refuse.
            QzGridCtseForm scratch;
            if (scratch.AddColumnFromXml(nullptr, *saved, 0, 1) < 0 || !scratch.GetColumn(0)) return 0;
            scratch.RestoreColumnReadForm(0, e);
            form->InsertColumn(&m_pending, *scratch.GetColumn(0), idx, 0);
        }
        return 1;
    case GUA_CELL_PROPERTY:
        if (!form || !ReadNumber(e, L"type", type) || !ReadNumber(e, L"idx", idx) || !ReadText(e, L"id", id) ||
            !ReadText(e, L"val", val))
            return 0;
        form->SetCellProperty(&m_pending, type, idx, id, val, 0);
        return 1;
    case GUA_CELL_ADDED:
    case GUA_CELL_INSERTED:
        if (!form || !ReadNumber(e, L"type", type) || !ReadNumber(e, L"idx", idx)) return 0;
        form->DeleteCell(&m_pending, type, idx);
        return 1;
    case GUA_CELL_DELETED:
        if (!form || !ReadNumber(e, L"type", type) || !ReadNumber(e, L"idx", idx) || !saved) return 0;
        if (form->InsertCell(&m_pending, Qz_GridCell(), type, idx, 0) >= 0) {
            form->SetCellFromXml(nullptr, type, idx, *saved, 1);
            form->RestoreReadForm(type, idx, e);
        }
        return 1;
    case GUA_SUBCELLS_REPLACED:
    case GUA_CELL_REPLACED:
        if (!form || !ReadNumber(e, L"type", type) || !ReadNumber(e, L"idx", idx) || !saved) return 0;
        RestoreCell(*form, type, idx, e, action);
        return 1;
    case GUA_FORMAT_ADDED:
        if (!m_owner) return 0;
        form = m_owner->DeleteCurrentFormat(&m_pending);
        m_form = form;
        return 1;
    case GUA_FORMAT_RENAMED:
        if (!form || !ReadText(e, L"id", id)) return 0;
        m_pending.AddIdAction(GUA_FORMAT_RENAMED, form->GetId());
        form->SetId(id);
        return 1;
    case GUA_FORMAT_DELETED:
        if (!m_owner || !saved) return 0;
        form = m_owner->AddFormatFromElement(m_recordFormId, *saved, &m_pending);
        m_form = form;
        return form != nullptr;
    default:
        return 1;
    }
}
