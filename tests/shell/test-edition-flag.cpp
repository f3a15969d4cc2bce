// The edition flag read from dpkg's status file.
#include <gtest/gtest.h>

#include <string>

#include "shell/edition-flag.h"

namespace {

struct Case {
    const char* name;
    const char* status;
    bool edition;
};

// The mark counts wherever it appears in the guide package's own listing: in the version, the
// description, or the package name itself, as in tarvo-user-guide-qeb. It does not count in
// another stanza, so bash at 5.2-qeb gives false. A removed package whose config files remain
// still counts, while a not-installed one does not.
const Case kCases[] = {
    {"NoGuidePackage",
     "Package: bash\nStatus: install ok installed\nVersion: 5.2-qeb\nArchitecture: amd64\n"
     "Description: GNU Bourne Again SHell\n",
     false},
    {"GuideOfTheEdition",
     "Package: bash\nStatus: install ok installed\nVersion: 5.2\n\n"
     "Package: tarvo-user-guide\nStatus: install ok installed\nPriority: optional\n"
     "Version: 2.1-qeb3\nArchitecture: all\nDescription: User guide\n long text\n",
     true},
    {"MarkInTheDescription",
     "Package: tarvo-user-guide\nStatus: install ok installed\nVersion: 2.1\n"
     "Architecture: all\nDescription: guide for qeb\n",
     true},
    {"GuideOfAnotherEdition",
     "Package: tarvo-user-guide\nStatus: install ok installed\nVersion: 2.1-std\n"
     "Architecture: all\nDescription: User guide\n",
     false},
    {"RemovedWithConfigFilesIsListed",
     "Package: tarvo-user-guide\nStatus: deinstall ok config-files\nVersion: 2.1-qeb3\n",
     true},
    {"NotInstalledIsNotListed",
     "Package: tarvo-user-guide\nStatus: purge ok not-installed\nVersion: 2.1-qeb3\n",
     false},
    {"MarkInAnotherPackage",
     "Package: tarvo-user-guide\nStatus: install ok installed\nVersion: 2.1\n\n"
     "Package: qeb-tools\nStatus: install ok installed\nVersion: 1\n",
     false},
    {"LastStanzaWithoutNewline",
     "Package: a\nStatus: install ok installed\n\nPackage: tarvo-user-guide-qeb\n"
     "Status: install ok installed",
     true},
    {"Empty", "", false},
};

// Each case hands over the status text directly, so no dpkg database is needed to run these.
class EditionFlag : public testing::TestWithParam<Case> {};

TEST_P(EditionFlag, MatchesTheListing)
{
    EXPECT_EQ(tcc::edition_from_dpkg_status(GetParam().status), GetParam().edition);
}

// The case name becomes the test name, so it must be unique and hold letters, digits or
// underscores only.
INSTANTIATE_TEST_SUITE_P(Status, EditionFlag, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A status file that cannot be opened gives false, the same answer as an empty one.
TEST(EditionFlagFile, MissingFileIsNoEdition)
{
    EXPECT_FALSE(tcc::read_edition_flag("/nonexistent/dpkg/status"));
}

}  // namespace
