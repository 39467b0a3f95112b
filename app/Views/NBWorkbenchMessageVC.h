#pragma once

#include "BWPropertyView.h"

#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <cstdint>
#include <vector>

class NBWorkbenchOwner;

// The workbench's warnings and messages: one level per notice that applies
// to the notebook of the page shown (the bits of its message mask: the page
// can't be changed, backups take much space, the notebook's backups, the
// file is worth compacting, the notebook is shared), in that order, each
// open or closed as the user left it (shared with the format pane's panels
// through the "formatOpenStatus" preference). With none it reads
// "No Messages". Main thread only.
class NBWorkbenchMessageVC : public QWidget, public BWPropertyViewDelegate
{
    Q_OBJECT

public:
    explicit NBWorkbenchMessageVC(NBWorkbenchOwner *owner, QWidget *parent = nullptr);
    ~NBWorkbenchMessageVC() override;

    // Reads the notebook shown and its mask; levels are rebuilt when either changed.
    void selectionChanged();

    // The notices shown, as message-mask bits in order.
    const std::vector<int32_t> &types() const { return m_types; }
    BWPropertyView *propertyView() const { return m_propertyView; }

    // BWPropertyViewDelegate.
    uint64_t numberOfLevelsInPropertyView(BWPropertyView &view) override;
    BWViewController *controllerForLevel(BWPropertyView &view, uint64_t level) override;
    std::optional<QString> nameForLevel(BWPropertyView &view, uint64_t level) override;
    std::optional<QString> emptyMessage() override { return QStringLiteral("No Messages"); }
    bool propertyViewShouldDrawTopLine(BWPropertyView &) override { return false; }
    bool shouldOpenLevel(BWPropertyView &view, uint64_t level) override;
    void didOpenLevel(BWPropertyView &view, uint64_t level) override;
    void didCloseLevel(BWPropertyView &view, uint64_t level) override;

private:
    QString nibOfLevel(uint64_t level) const;
    void storeOpenState(uint64_t level, bool open);

    NBWorkbenchOwner *m_owner;
    BWPropertyView *m_propertyView;
    QString m_currentNotebookGuid;
    uint64_t m_messageMask = 0;
    std::vector<int32_t> m_types;
    QVariantMap m_openStatus;
};
