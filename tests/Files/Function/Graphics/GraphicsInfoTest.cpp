// The context's own description in a script map.
#include <gtest/gtest.h>

#include <string>

#include "Files/Code/QJRValue.h"
#include "Files/Code/RefString.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/Function/Graphics/GraphicsInfo.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "common/opengl/RecordingGL.h"

namespace {

// The two marker texts keep a missing key and a non-string value apart from an empty string, which
// is the expected answer when there is no context.
std::string TextOf(const CDS_Map& map, const char* key) {
  const QJRValue name(key);
  const MapStore* found = map.Find(&name);
  if (found == nullptr) return "<missing>";
  const char* text = RValue_StringText(&found->m_value);
  return text != nullptr ? text : "<not a string>";
}

// Answers -1 both for a missing key and for a value that is not a real; no texture size expected
// here is negative, so either one fails the comparison.
double NumberOf(const CDS_Map& map, const char* key) {
  const QJRValue name(key);
  const MapStore* found = map.Find(&name);
  return found != nullptr && found->m_value.kind == VALUE_REAL ? found->m_value.val : -1.0;
}

TEST(GraphicsInfo, TheContextAnswersOrTheEntriesStayEmpty) {
  RecordingGL_Install();
  RecordingGL().extensions = "GL_EXT_one GL_EXT_two";
  struct Case {
    bool context;
    const char* version;
    double maxTexture;
  };
  // Without a context the text entries are still added, but empty, and the texture size falls back
  // to 1024 instead of the recorder's 4096.
  for (const Case& c : {Case{true, "2.1 Mesa", 4096}, Case{false, "", 1024}}) {
    SCOPED_TRACE(c.context);
    g_GraphicsInitialised = c.context;
    // A new map for each case, so entries of the first cannot satisfy the second.
    CDS_Map map;
    AddGraphicsInfo(&map);
    EXPECT_EQ(TextOf(map, "GL_VERSION"), c.version);
    EXPECT_EQ(TextOf(map, "GL_EXTENSIONS"), c.context ? "GL_EXT_one GL_EXT_two" : "");
    EXPECT_EQ(TextOf(map, "GL_SHADING_LANGUAGE_VERSION"), c.context ? "1.20" : "");
    EXPECT_EQ(TextOf(map, "GL_VENDOR"), c.context ? "test" : "");
    EXPECT_EQ(TextOf(map, "GL_RENDERER"), c.context ? "recording" : "");
    EXPECT_EQ(NumberOf(map, "GL_MAX_TEXTURE_SIZE"), c.maxTexture);
  }
  // The flag is global, so it is put back before other tests run.
  g_GraphicsInitialised = false;
  AddGraphicsInfo(nullptr);  // nothing to add to
}

TEST(GraphicsInfo, TheShaderPlaceholderAnswersMinusOne) {
  // Starts as a string so that both the kind and the number must be overwritten.
  QJRValue result("old");
  F_Dummy_Shader_Func(result, nullptr, nullptr, 0, nullptr);
  EXPECT_EQ(result.kind, VALUE_REAL);
  EXPECT_EQ(result.val, -1.0);
}

}  // namespace
