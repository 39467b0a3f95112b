#pragma once

#include "LumaretHost.h"

#include <QStringList>

#include <gtest/gtest.h>

// A host that answers like an application with no windows and records what
// the engine asked of it.
class TestHost : public LumaretHost
{
public:
    QString defaultFontName = QStringLiteral("Helvetica");
    int16_t defaultQuarto = 48;
    QStringList calls;

    void SetUndo(const UndoRange &, int32_t, int32_t, uint32_t) override { calls << "SetUndo"; }
    void SetUndoDescription(uint64_t) override { calls << "SetUndoDescription"; }
    void DocumentWasChanged(uint64_t, int32_t) override { calls << "DocumentWasChanged"; }
    void NoteSelectionChanged(LumaretDoc *) override { calls << "NoteSelectionChanged"; }
    int32_t NoteNewScrollPosition(LumaretDoc *, Pane *) override { return 0; }
    void UpdateRulers(LumaretDoc *) override { calls << "UpdateRulers"; }
    QRectF ViewRectForPane(LumaretDoc *, Pane *) override { return {}; }
    QRectF VisibleRectForPane(void *, bool) override { return {}; }
    bool ViewIsFocused(void *) override { return false; }
    void InvalView(Pane *) override { calls << "InvalView"; }
    void AutoScroll(Pane *, int32_t, int32_t) override { calls << "AutoScroll"; }
    bool IsDocumentLocked(LumaretDoc *document) override { return !document; }
    Kolor DocumentBackgroundKolor(LumaretDoc *, Pane *) override { return kNoKolor; }
    int32_t SetDefaultFont(CharProperties &properties) override;
    QString PathToResourceFile(const QString &, const QString &) override { return {}; }
    void RegisterPictureFile(const QString &, const QString &) override {}
    void FollowLink(const QString &, bool) override { calls << "FollowLink"; }
    void RecordTagFromRtf(const KnotInfo &) override {}
};

// Installs a TestHost for each test and removes it afterwards.
class EngineTest : public ::testing::Test
{
protected:
    void SetUp() override { SetLumaretHost(&host); }
    void TearDown() override { SetLumaretHost(nullptr); }

    TestHost host;
};

// As EngineTest, with the engine started (the preferences document made) for
// documents of notes, which take their defaults from it.
class StartedEngineTest : public EngineTest
{
protected:
    void SetUp() override;
    void TearDown() override;
};
