/*
 * Keeps a grid's columns and cells in vectors and resets a cell to its defaults. A cell holds a
 * list of sub cells of its own type, so the cell list owns its vector through a pointer, allocated
 * in the constructors and deep copied with the whole sub cell tree. Pointers from GetItem lead
 * into the vector, so adding, inserting or deleting may leave them dangling.
 */
#include "QzGridU.h"

int Qz_GridUnitList::Add(const Qz_GridUnit& unit, int index)
{
    if (index < 0 || index >= Count()) {
        m_units.push_back(unit);
        return Count() - 1;
    }
    m_units.insert(m_units.begin() + index, unit);
    return index;
}

Qz_GridUnit* Qz_GridUnitList::GetItem(int i) { return i >= 0 && i < Count() ? &m_units[i] : nullptr; }

const Qz_GridUnit* Qz_GridUnitList::GetItem(int i) const { return i >= 0 && i < Count() ? &m_units[i] : nullptr; }

int Qz_GridUnitList::Delete(int i)
{
    if (i < 0 || i >= Count()) return 0;
    m_units.erase(m_units.begin() + i);
    return 1;
}

Qz_GridCellList::Qz_GridCellList() : m_cells(new std::vector<Qz_GridCell>) {}

Qz_GridCellList::Qz_GridCellList(const Qz_GridCellList& other) : m_cells(new std::vector<Qz_GridCell>(*other.m_cells)) {}

Qz_GridCellList& Qz_GridCellList::operator=(const Qz_GridCellList& other)
{
    // Both vectors exist already, so only the contents are copied; a list assigned to itself is
    // left alone.
    if (this != &other) *m_cells = *other.m_cells;
    return *this;
}

Qz_GridCellList::~Qz_GridCellList() { delete m_cells; }

int Qz_GridCellList::Add(const Qz_GridCell& cell)
{
    m_cells->push_back(cell);
    return Count() - 1;
}

int Qz_GridCellList::Insert(int i, const Qz_GridCell& cell)
{
    // Unlike the column list's Add, a negative index is refused here rather than taken as the end.
    if (i < 0) return -1;
    if (i >= Count()) return Add(cell);
    m_cells->insert(m_cells->begin() + i, cell);
    return i;
}

Qz_GridCell* Qz_GridCellList::GetItem(int i) { return i >= 0 && i < Count() ? &(*m_cells)[i] : nullptr; }

const Qz_GridCell* Qz_GridCellList::GetItem(int i) const { return i >= 0 && i < Count() ? &(*m_cells)[i] : nullptr; }

int Qz_GridCellList::Delete(int i)
{
    if (i < 0 || i >= Count()) return 0;
    m_cells->erase(m_cells->begin() + i);
    return 1;
}

void Qz_GridCellList::Clear() { m_cells->clear(); }

int Qz_GridCellList::Count() const { return (int)m_cells->size(); }

void Qz_GridCell::SetDefault()
{
    col = row = 0;
    colspan = rowspan = 1;
    kind = QZ_GRIDCONTENT_NONE;
    subCells.Clear();
    source.reset();
    // Blank every slot first: the lines below set only those whose default is not 0 and empty
    // text, so this loop must stay ahead of them.
    for (Qz_GridValue& v : m_values) v = Qz_GridValue();
    for (int id : {QZ_GP_BKCOLOR, QZ_GP_BKCOLOR2, QZ_GP_COLOR, QZ_GP_EXPANDCOLOR}) m_values[id].num = -1;
    for (int id : {QZ_GP_FONT, QZ_GP_EDITFONT, QZ_GP_EXPANDFONT}) m_values[id].text = L"Default,-1";
    m_values[QZ_GP_DISPLAY].num = 16;
    m_values[QZ_GP_COMBOROWS].num = 5;
    m_values[QZ_GP_EXPANDSIZE].num = 16;
    m_values[QZ_GP_DISPLAYMASKCHAR].num = L'_';
    m_values[QZ_GP_USEIME].num = 1;
    m_values[QZ_GP_BUTTON3D].num = 1;
    m_values[QZ_GP_CHECKLENGTH].text = L"Char";
    m_values[QZ_GP_LIMITDEC].num = -1;
    m_values[QZ_GP_EXPDEC].num = -1;
    m_values[QZ_GP_IMEMODE].num = -1;
}
