/*
 * Gives format panel tests a running text engine, two documents and a small notebook tree of one
 * section and one page. SetUp installs the host, starts the engine and only then creates the
 * documents; TearDown lets the documents go before the engine quits and the host is taken away.
 * The property cache is one shared instance, so emptying it at both ends keeps one test's
 * properties out of the next.
 */
#pragma once

#include "FormatPanelControllers/NBPropertyCache.h"
#include "LBDocument.h"
#include "Model/NBLumaretDocument.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "TestHost.h"
#include "host/engineState.h"
#include "host/lumaret.h"
#include "panes/paneRecords.h"

#include <gtest/gtest.h>

#include <memory>

// A test host that counts the documents laid out anew.
class FormatPanelHost : public TestHost
{
public:
    void DocumentHeightChanged(LumaretDoc *) override { ++heightChanges; }
    int heightChanges = 0;
};

// The engine started on a test host, two text documents with their first
// pane, and a notebook with a page; the property cache starts and ends empty.
class FormatPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetLumaretHost(&host);
        // A fatal failure here skips the test body, but TearDown still runs; resetting a document
        // that was never created does nothing.
        ASSERT_TRUE(FinitLumaret());
        documentA = NBLumaretDocument::create();
        documentB = NBLumaretDocument::create();
        ASSERT_TRUE(documentA && documentB);
        ASSERT_TRUE(CurrentPane(documentA->lumaretDoc()));
        // Parent, child list and registration are three separate links, so each element needs all
        // of them.
        section->setParent(notebook);
        notebook->children().push_back(section);
        notebook->registerElement(section);
        page->setParent(section);
        section->children().push_back(page);
        notebook->registerElement(page);
        cache().releaseProperties();
    }
    void TearDown() override
    {
        // Emptied while the documents it was filled from still exist.
        cache().releaseProperties();
        documentA.reset();
        documentB.reset();
        QuitLumaret();
        SetLumaretHost(nullptr);
        ResetEngineStateForTests();
    }

    static NBPropertyCache &cache() { return NBPropertyCache::sharedInstance(); }

    FormatPanelHost host;
    std::unique_ptr<NBLumaretDocument> documentA;
    std::unique_ptr<NBLumaretDocument> documentB;
    std::shared_ptr<NBNotebook> notebook = std::make_shared<NBNotebook>(QStringLiteral("0B00C000-0000-4000-8000-000000000001"));
    std::shared_ptr<NBNotebook> otherNotebook =
        std::make_shared<NBNotebook>(QStringLiteral("0B00C000-0000-4000-8000-000000000002"));
    std::shared_ptr<NBSection> section = std::make_shared<NBSection>(QStringLiteral("5EC00000-0000-4000-8000-000000000001"));
    std::shared_ptr<NBPage> page = std::make_shared<NBPage>(QStringLiteral("9A6E0000-0000-4000-8000-000000000001"));
};
