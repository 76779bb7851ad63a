// A drawing changed through the entity-data functions, saved, and read back by ezdxf, which
// finds every change and whose audit reports no error.
#include "dxf_test_support.h"

#include <cstdio>

#include "host/arx.h"

using cadhost::Database;
using namespace dxftest;

namespace {

// Changes drawings, saves them and lets a Python script using ezdxf judge the result, so that the
// writer is checked by a reader that shares no code with it. Each test edits a drawing, saves it
// to a scratch folder, writes the expected changes as JSON beside it and passes both paths to
// runChecker. A status of 0 is a pass; otherwise the script's output becomes the failure message.
struct CheckerRun {
  // Stays -1 if the command could not be started, so that case fails the tests' comparison with 0
  // as well.
  int status = -1;
  std::string output;
};

CheckerRun runChecker(const std::filesystem::path& drawing, const std::filesystem::path& expectations) {
  // The single quotes keep a path with blanks in one piece, and 2>&1 brings Python's tracebacks
  // into the captured output.
  const std::string command = "/usr/bin/python3 '" + std::string(READBACK_SCRIPT) + "' '" + drawing.string() +
                              "' '" + expectations.string() + "' 2>&1";
  CheckerRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
  // pclose gives the wait status, not the bare exit code: on Linux an exit with 1 arrives as 256.
  // Only the comparison with 0 is meaningful.
  run.status = ::pclose(pipe);
  return run;
}

// Gives the first node with the code, or null when the list has none. The node still belongs to
// the list, so writing to it edits the list in place.
EntityList* nodeOf(EntityList* list, int code) {
  for (; list; list = list->rbnext)
    if (list->restype == code) return list;
  return nullptr;
}

TEST(EzdxfReadBack, FindsTheChangesAndAuditsClean) {
  struct Case {
    const char* fixture;
    const char* movedLine;
    const char* erasedLine;
    const char* copiedImage;
    const char* erasedImage;
  };
  for (const Case& c : {Case{"r2018.dxf", "31", "32", "46", "48"}, Case{"r2000_crlf.dxf", "31", "32", "46", "48"},
                        Case{"r12.dxf", "2F", "30", nullptr, nullptr}}) {
    SCOPED_TRACE(c.fixture);
    const auto folder = scratchFolder();
    auto db = loadFixture(c.fixture);
    ASSERT_TRUE(db);
    // The handles are fixed in the table, so a fixture whose handles have changed stops here and
    // not in a confusing mismatch later.
    ASSERT_EQ(db->type(*db->byHandle(std::string_view(c.movedLine))), "LINE");
    const bool images = c.copiedImage != nullptr; // R12 knows no images
    // The acdb calls below name no drawing; they need this object alive to work on db.
    CurrentDrawing current(*db);

    ads_name line;
    ASSERT_EQ(acdbHandEnt(c.movedLine, line), RTNORM);
    EntityList* data = acdbEntGet(line);
    ASSERT_TRUE(data);
    // Only x and y are set. The expected start has z 0, so the check also covers the coordinate
    // left alone.
    nodeOf(data, 10)->resval.rpoint[0] = 7.25;
    nodeOf(data, 10)->resval.rpoint[1] = -3.5;
    EXPECT_EQ(acdbEntMod(data), RTNORM);
    acutRelRb(data);

    ads_point where = {4, 5, 0};
    // The last 0 ends the argument list and is not a value of the TEXT.
    EntityList* text = acutBuildList(RTDXF0, "TEXT", 10, where, 40, 0.8, 1, "Restklaffe 0.012", 0);
    EXPECT_EQ(acdbEntMake(text), RTNORM);
    acutRelRb(text);

    ads_point from = {1, 1, 0}, to = {2, 3, 0};
    EntityList* made = acutBuildList(RTDXF0, "LINE", 10, from, 11, to, 0);
    EXPECT_EQ(acdbEntMake(made), RTNORM);
    acutRelRb(made);

    ads_name erased;
    ASSERT_EQ(acdbHandEnt(c.erasedLine, erased), RTNORM);
    EXPECT_EQ(acdbEntDel(erased), RTNORM);

    if (images) {
      ASSERT_EQ(db->type(*db->byHandle(std::string_view(c.copiedImage))), "IMAGE");
      ASSERT_EQ(db->type(*db->byHandle(std::string_view(c.erasedImage))), "IMAGE");
      // One copy and one erasure cancel out, so the expected image_count of 3 is also the number
      // the fixture began with.
      ASSERT_TRUE(db->copy(*db->byHandle(std::string_view(c.copiedImage))));
      ASSERT_TRUE(db->erase(*db->byHandle(std::string_view(c.erasedImage))));
    }

    const auto saved = folder / "changed.dxf";
    ASSERT_EQ(db->save(saved), "");
    const auto expectations = folder / "expected.json";
    std::string erasedList = std::string("\"") + c.erasedLine + "\"";
    if (images) erasedList += std::string(", \"") + c.erasedImage + "\"";
    writeBytes(expectations, std::string("{\"line_starts\": {\"") + c.movedLine + "\": [7.25, -3.5, 0]}," +
                                 "\"erased\": [" + erasedList + "]," + "\"texts\": [\"Restklaffe 0.012\"]," +
                                 "\"new_lines\": [[[1, 1, 0], [2, 3, 0]]]," +
                                 "\"image_count\": " + (images ? "3" : "0") + "}");
    const CheckerRun run = runChecker(saved, expectations);
    EXPECT_EQ(run.status, 0) << run.output;
  }
}

// Binary files and files in other code pages, changed and saved, read back by ezdxf as well.
TEST(EzdxfReadBack, ChangedBinaryAndCodePageDrawings) {
  struct Case {
    const char* fixture;
    const char* text; // the TEXT's new text
  };
  // 東 is tried only in the R2018 drawing, since DXF is UTF-8 from R2007 on. In code page 932 the
  // second byte of both 表 and ソ is 5C, the backslash, so handling that text byte by byte would
  // damage it.
  const Case cases[] = {
      {"dxf/binary_r12.dxf", "Maß 1:250"},       {"dxf/binary_r2000.dxf", "Maß 1:250"},
      {"dxf/binary_r2018.dxf", "Maß 東 1:250"},  {"dxf/codepage_ansi_1251.dxf", "Привет, план"},
      {"dxf/codepage_ansi_932.dxf", "表示ソ 地図"}, {"dxf/codepage_ansi_1253.dxf", "Γειά, χάρτη"},
  };
  // (ezdxf reads the DOS and Macintosh code pages as Windows-1252, so they are left out here.)
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    const auto folder = scratchFolder();
    auto db = loadFixture(c.fixture);
    ASSERT_TRUE(db);
    const auto line = firstOfType(*db, "LINE");
    ASSERT_TRUE(db->setField(*line, {10, cadhost::Vector3{7.25, -3.5, 0}}));
    ASSERT_TRUE(db->setField(*firstOfType(*db, "TEXT"), {1, std::string(c.text)}));
    const auto saved = folder / "changed.dxf";
    ASSERT_EQ(db->save(saved), "");
    // The handle is asked of the drawing because the line was found by type, not by a handle known
    // beforehand.
    writeBytes(folder / "expected.json", "{\"line_starts\": {\"" + db->handle(*line) + "\": [7.25, -3.5, 0]}, " +
                                             "\"texts\": [\"" + c.text + "\"]}");
    const CheckerRun run = runChecker(saved, folder / "expected.json");
    EXPECT_EQ(run.status, 0) << run.output;
  }
}

TEST(EzdxfReadBack, NewDrawingAuditsClean) {
  const auto folder = scratchFolder();
  auto db = Database::createEmpty();
  ASSERT_TRUE(db);
  CurrentDrawing current(*db);
  ads_point from = {0, 0, 0}, to = {10, 10, 0};
  EntityList* made = acutBuildList(RTDXF0, "LINE", 10, from, 11, to, 0);
  EXPECT_EQ(acdbEntMake(made), RTNORM);
  acutRelRb(made);
  const auto saved = folder / "new.dxf";
  ASSERT_EQ(db->save(saved), "");
  // Only the new line is listed, as nothing else was changed; the status also covers the audit of
  // what createEmpty itself puts into a drawing.
  writeBytes(folder / "expected.json", "{\"new_lines\": [[[0, 0, 0], [10, 10, 0]]]}");
  const CheckerRun run = runChecker(saved, folder / "expected.json");
  EXPECT_EQ(run.status, 0) << run.output;
}

} // namespace
