#pragma once

#include "document/LumaretDoc.h"

#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <memory>
#include <optional>

struct Molecule;

// Format domains: what a format change applies to.
inline constexpr int32_t kDomainList = 0;
inline constexpr int32_t kDomainParagraph = 5;
inline constexpr int32_t kDomainPicture = 6;
inline constexpr int32_t kDomainTable = 8;
inline constexpr int32_t kDomainCharacter = 9;
inline constexpr int32_t kDomainNone = 12;

// Notifications of the document.
extern const QString kDocClosingNotification;        // "lmb.docClosing"
extern const QString kSelectionChangeNotification;   // "lmb.selectionChange"
extern const QString kRedrawNotification;            // "lmb.redraw"
extern const QString kStylePropChangeNotification;   // "lmb.stylePropChange"

// The object through which the views, the inspector and the notebook use one
// engine document of a note. It owns the engine document, keeps its lock,
// loading and change state, and offers the engine's operations. Subclasses
// override the hooks (documentWillChange...). Main thread only.
//
// Property dictionaries carry flags as bool, integers and measures (EMU) as
// int, colours as the 32-bit value of their Kolor, texts as strings and the
// font as a QFont. A key that is left out states a mixed value.
class LBDocument
{
public:
    // A new document, loading, with an empty body; null when the engine
    // document cannot be made.
    static std::unique_ptr<LBDocument> create();
    virtual ~LBDocument();
    LBDocument(const LBDocument &) = delete;
    LBDocument &operator=(const LBDocument &) = delete;

    LumaretDoc *lumaretDoc() const { return m_lumaretDoc; }

    // State.
    bool isDirty() const;
    virtual bool isLocked() const { return m_locked; }
    void setLocked(bool locked);
    bool isLoading() const { return m_loading; }
    void setLoading(bool loading) { m_loading = loading; }
    bool everEdited() const { return m_everEdited; }
    bool isClosing() const { return m_closing; }
    bool suppressUndo() const { return m_suppressUndo; }
    void setSuppressUndo(bool suppress) { m_suppressUndo = suppress; }
    bool blockChanges() const { return m_blockChanges; }
    void setBlockChanges(bool block) { m_blockChanges = block; }
    int32_t userLength() const;
    int32_t totalLength() const;
    void setActive(bool active);
    // The application became active or resigned.
    void activate() { redrawSelection(); }
    void deactivate() { redrawSelection(); }
    void selectionChanged();

    // Hooks for subclasses.
    virtual void documentWillChange();
    virtual void documentDidChange();
    virtual void documentWillClose();
    virtual uint32_t newUndoID();

    // Replaces the found text (every match with all) by the replacement of the
    // last find, matching its case when the find ignores case; with findAgain
    // a single replacement goes on to the next (previous) match. Answers
    // whether that find succeeded (yes without findAgain, and for all).
    bool replace(bool all, bool findAgain, bool forward, bool setUndo);

    // Properties: getters of the selection's formatting.
    std::optional<QVariantMap> characterProperties(Pane *pane, bool wholeSpan);
    std::optional<QVariantMap> paragraphProperties(Pane *pane, bool wholeSpan, bool headerTabs);

    // Appliers: one format key and its value to the selection.
    void applyCharacterFormat(const QString &key, const QVariant &value);
    void applyParagraphFormat(const QString &key, const QVariant &value);

    // Sets the widths of the selected columns of an auto-fitting table; the
    // width may come back changed.
    void changeAutoSizeWidth(int32_t *width);

    // Whether a change of the atom in the domain begins a new undo step; a run
    // of changes to the same property, domain and selection is one step.
    bool setUndoIDForProperty(int32_t atomId, int32_t domain);
    void notifyStyleForDomain(int32_t domain);

    // Tables: the table commands (LBDocument_Tables.cpp) and the table format
    // getters and applier (LBDocument_TableFormat.cpp).
    // Whether the selection (not a picture) starts in a table; its range to range.
    bool isTableSelected(Pane *pane, DocRange *range);
    void insertNewTableRows(uint64_t rows, uint64_t columns, int32_t width);
    // Text to a table, or the table at the selection back to text.
    void convertTable();
    void fitColumns(bool flag);
    void insertTableDelimiter(bool after);
    void insertInTable(bool rows, bool after);
    void deleteInTable(bool rows);
    void addRow();
    void checkboxTableColumns();
    void selectTable();
    void selectTableColumns();
    void selectTableRows();
    std::optional<QVariantMap> tableProperties(Pane *pane);
    // The table's border for domain 8 when the selection lies in a table.
    std::optional<QVariantMap> borderProperties(int32_t domain);
    void applyTableFormat(const QString &key, const QVariant &value);
    int32_t colorApplication() const { return m_colorApplication; }

private:
    void changeTableRows(const KnotInfo &table, int32_t rows);
    int32_t m_colorApplication = 0;  // how a cell colour is applied: the scope of ChangeCellColor

protected:
    LBDocument() = default;
    virtual bool init();

private:
    void redrawSelection();
    void applyMolecule(const Molecule *molecule, int32_t atomId, int32_t domain, int32_t propType,
                       int32_t defaultDescriptor);
    void applyNormalFont(const Molecule *molecule);
    void replaceMatch(const QString &replacement, bool all);

    LumaretDoc *m_lumaretDoc = nullptr;
    uint32_t m_undoID = 0;
    int32_t m_undoDomain = kDomainNone;
    int32_t m_undoProperty = 0;
    uint64_t m_undoFrameIndex = 0xFFFFFFFF;
    int32_t m_undoStartCp = -1;
    int32_t m_undoLimitCp = -1;
    bool m_suppressUndo = false;
    bool m_blockChanges = false;
    bool m_locked = false;
    bool m_everEdited = false;
    bool m_loading = true;
    bool m_closing = false;
    int32_t m_replaceCount = 0;
};

// The property type of a format domain; "Unknown domain" gives characters.
int32_t MapPropertyDomain(int32_t domain);
