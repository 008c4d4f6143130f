/*
 * Hangs values on the widgets of a small parent chain and looks them up from below, then checks
 * through a shared pointer's count that a value is dropped when its widget is destroyed.
 */
#include "core/utils/object_tag.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

// window > panel > row > leaf, tags set per case.
struct Tree
{
    // Only the window is held by a smart pointer; Qt parents delete the rest, so a widget taken
    // out of the tree has to be deleted by the test.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QWidget* panel = new QWidget(window.get());
    QWidget* row = new QWidget(panel);
    QWidget* leaf = new QWidget(row);
};

TEST(ObjectTag, TheNearestTaggedAncestorAnswersAndAClearedOneIsSkipped)
{
    ObjectTag<int> tag;
    Tree t;
    EXPECT_EQ(tag.findUp(t.leaf), nullptr);
    tag.set(t.window.get(), 1);
    tag.set(t.row, 3);
    ASSERT_NE(tag.findUp(t.leaf), nullptr);
    EXPECT_EQ(*tag.findUp(t.leaf), 3);
    // The search goes upward only: the row's 3 lies below the panel, so the window's 1 answers.
    EXPECT_EQ(*tag.findUp(t.panel), 1);
    EXPECT_EQ(tag.find(t.leaf), nullptr) << "find looks at the object alone";
    tag.set(t.row, 4);
    EXPECT_EQ(*tag.findUp(t.leaf), 4) << "a second value replaces the first";
    tag.clear(t.row);
    EXPECT_EQ(*tag.findUp(t.leaf), 1);
    t.row->setParent(nullptr);
    EXPECT_EQ(tag.findUp(t.leaf), nullptr) << "moved out of the tagged tree";
    delete t.row;
}

TEST(ObjectTag, AValueGoesWithItsObject)
{
    ObjectTag<std::shared_ptr<int>> tag;
    auto value = std::make_shared<int>(7);
    Tree t;
    tag.set(t.panel, value);
    tag.set(t.leaf, value);
    // The local pointer and one copy in each of the two tags.
    EXPECT_EQ(value.use_count(), 3);
    delete t.panel; // and the row and leaf with it
    EXPECT_EQ(value.use_count(), 1) << "the tags of destroyed objects are let go";
    EXPECT_EQ(tag.find(t.window.get()), nullptr);
}

} // namespace
