#include <gtest/gtest.h>

#include <string>

#include "shell/ui-fragment.h"

namespace {

constexpr const char* kFile = R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- A comment with <object id="not_this"> in it -->
<interface domain="tarvo-control-center">
  <requires lib="gtk+" version="3.24"/>
  <object class="GtkAdjustment" id="adjustment"><property name="upper">10</property></object>
  <object class="GtkBox" id="page">
    <child><object class="GtkLabel" id="inner"><property name="label">a &gt; b</property></object></child>
    <child><object class="GtkButton" id="button" tooltip-text='quoted > "text"'/></child>
  </object>
  <object class="GtkWindow" id="window"><child><object class="GtkBox" id="box"/></child></object>
</interface>
)";

TEST(UiFragment, TheObjectsAskedForWithTheHeader)
{
    tcc::UiFragments parts(kFile);
    ASSERT_TRUE(parts.usable());
    auto page = parts.fragment({"page", "adjustment"});
    ASSERT_TRUE(page);
    EXPECT_NE(page->find("<interface domain=\"tarvo-control-center\">"), std::string::npos);
    EXPECT_NE(page->find("<requires lib=\"gtk+\" version=\"3.24\"/>"), std::string::npos);
    EXPECT_NE(page->find("id=\"adjustment\""), std::string::npos);
    EXPECT_NE(page->find("tooltip-text='quoted > \"text\"'/></child>\n  </object>"),
              std::string::npos);
    EXPECT_EQ(page->find("id=\"window\""), std::string::npos);
    EXPECT_TRUE(page->ends_with("</interface>\n"));
    // In the file's order: the adjustment comes first.
    EXPECT_LT(page->find("id=\"adjustment\""), page->find("id=\"page\""));

    auto window = parts.fragment({"window"});
    ASSERT_TRUE(window);
    EXPECT_NE(window->find("id=\"box\""), std::string::npos);
    EXPECT_EQ(window->find("id=\"inner\""), std::string::npos);
}

TEST(UiFragment, NothingForAnIdThatIsNoTopLevelObject)
{
    tcc::UiFragments parts(kFile);
    EXPECT_FALSE(parts.fragment({"inner"}));
    EXPECT_FALSE(parts.fragment({"page", "not_this"}));
}

TEST(UiFragment, AnUnreadableFileHasNoParts)
{
    for (const char* text : {"", "<interface><object id=\"a\">", "<object id=\"a\"/>",
                             "<interface><object id=\"a\" class=\"x></object></interface>",
                             "<interface></object></interface>",
                             "<interface><object id=\"a\"></child></interface>"}) {
        tcc::UiFragments parts(text);
        EXPECT_FALSE(parts.usable()) << text;
        EXPECT_FALSE(parts.fragment({"a"})) << text;
    }
}

}  // namespace
