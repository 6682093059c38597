// tarnwell --lsp as an editor meets it: the real program started with pipes, spoken to
// in framed JSON messages, its answers read back the same way.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/lsp_protocol.h"
#include "program_under_test.h"
#include "temporary_tree.h"

namespace tarnwell {
namespace {

using Json = nlohmann::json;

// A command file with a fault in processFile: the word "bogus" begins no statement.
constexpr std::string_view faultyFile =
    "PROCEDURE beforeFilePass\n"
    "GLOBAL count : INTEGER = 0 ENDVAR\n"
    "ENDPROC\n"
    "\n"
    "FUNCTION twice(n : INTEGER) : INTEGER\n"
    "  RETURN n * 2\n"
    "ENDFUNC\n"
    "\n"
    "PROCEDURE processFile\n"
    "LOCAL size : REAL ENDVAR\n"
    "  count := twice(count)\n"
    "  WRITELN(CURRENTNAME, copy('abc', 1, 2))\n"
    "  bogus\n"
    "ENDPROC\n";

constexpr std::string_view uri = "file:///work/faulty.twl";

// The editor's side: frames what it sends and takes the server's messages apart.
class EditorClient {
 public:
  explicit EditorClient(const std::string& directory) : server_({"--lsp"}, directory) {}

  void send(const Json& message) {
    const std::string body = message.dump();
    server_.send("Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
  }
  void notify(const std::string& method, Json parameters) {
    send({{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(parameters)}});
  }
  // Sends a request and gives the answer with its id, passing over notifications.
  Json request(const std::string& method, Json parameters) {
    const int id = ++lastId_;
    send({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(parameters)}});
    return nextWhere([id](const Json& message) { return message.contains("id") && message["id"] == id; });
  }
  Json diagnostics() {
    return nextWhere([](const Json& message) {
      return message.value("method", "") == "textDocument/publishDiagnostics";
    })["params"]["diagnostics"];
  }
  void open(std::string_view text) {
    notify("textDocument/didOpen",
           {{"textDocument", {{"uri", uri}, {"languageId", "tarnwell"}, {"version", 1}, {"text", text}}}});
  }
  Json atPlace(const std::string& method, int line, int character) {
    return request(method, {{"textDocument", {{"uri", uri}}}, {"position", {{"line", line}, {"character", character}}}});
  }
  // The next message that `wanted` accepts; null when the server sends none.
  template <class Accept>
  Json nextWhere(Accept wanted) {
    for (Json message = next(); !message.is_null(); message = next()) {
      if (wanted(message)) return message;
    }
    ADD_FAILURE() << "no such message; read: " << server_.outputText;
    return nullptr;
  }
  int finish() { return server_.finish(); }
  testing::ProgramProcess& server() { return server_; }

 private:
  // The next framed message of standard output; null at its end.
  Json next() {
    for (;;) {
      const std::string& text = server_.outputText;
      const std::size_t headerEnd = text.find("\r\n\r\n", read_);
      if (headerEnd != std::string::npos) {
        const std::size_t length = std::stoul(text.substr(read_ + 16, headerEnd - read_ - 16));
        if (text.size() >= headerEnd + 4 + length) {
          const Json message = Json::parse(text.substr(headerEnd + 4, length));
          read_ = headerEnd + 4 + length;
          return message;
        }
      }
      const std::size_t before = text.size();
      server_.readOutputPast(before);
      if (server_.outputText.size() == before) return nullptr;
    }
  }

  testing::ProgramProcess server_;
  std::size_t read_ = 0;  // how much of standard output has been taken apart
  int lastId_ = 0;
};

std::vector<std::string> labelsOf(const Json& completion) {
  std::vector<std::string> labels;
  for (const Json& item : completion["items"]) labels.push_back(item["label"]);
  return labels;
}

bool offers(const Json& completion, const std::string& label) {
  const std::vector<std::string> labels = labelsOf(completion);
  return std::find(labels.begin(), labels.end(), label) != labels.end();
}

Json range(int line, int start, int end) {
  return {{"start", {{"line", line}, {"character", start}}}, {"end", {{"line", line}, {"character", end}}}};
}

TEST(LanguageServer, InitializeAdvertisesWhatItServesAndShutdownThenExitEndsWithZero) {
  const testing::TemporaryTree tree({});
  EditorClient client(tree.root());
  const Json capabilities = client.request("initialize", {{"capabilities", Json::object()}})["result"]["capabilities"];
  EXPECT_EQ(capabilities["textDocumentSync"]["change"], 1);
  for (const char* provider : {"completionProvider", "hoverProvider", "definitionProvider", "documentSymbolProvider"}) {
    EXPECT_TRUE(capabilities.contains(provider)) << provider;
  }
  client.notify("initialized", Json::object());
  EXPECT_EQ(client.request("textDocument/formatting", {{"textDocument", {{"uri", uri}}}})["error"]["code"],
            static_cast<int>(ProtocolError::MethodNotFound));
  EXPECT_TRUE(client.request("shutdown", nullptr)["result"].is_null());
  client.notify("exit", nullptr);
  EXPECT_EQ(client.finish(), 0);
}

// The problems are those --check reports for the same text, each over the word it
// follows; a change that mends the file clears them, and so does closing it.
TEST(LanguageServer, DiagnosticsAreTheProblemsOfTheCheck) {
  const testing::TemporaryTree tree({});
  tree.add("faulty.twl", faultyFile);
  testing::ProgramProcess check({"--check", "faulty.twl"}, tree.root());
  EXPECT_EQ(check.finish(), 100);
  ASSERT_NE(check.errorText.find("faulty.twl:13:8: Illegal Statement at line 13, offset 8"), std::string::npos)
      << check.errorText;

  EditorClient client(tree.root());
  client.open(faultyFile);
  const Json problems = client.diagnostics();
  ASSERT_EQ(problems.size(), 1u) << problems;
  EXPECT_EQ(problems[0]["message"], "Illegal Statement at line 13, offset 8");
  EXPECT_EQ(problems[0]["range"], range(12, 2, 7));
  EXPECT_EQ(problems[0]["severity"], 1);

  std::string mended(faultyFile);
  mended.replace(mended.find("bogus"), 5, "count := 1");
  client.notify("textDocument/didChange",
                {{"textDocument", {{"uri", uri}, {"version", 2}}}, {"contentChanges", {{{"text", mended}}}}});
  EXPECT_TRUE(client.diagnostics().empty());

  // No processFile: the problem of the whole file stands on its first line.
  client.notify("textDocument/didChange",
                {{"textDocument", {{"uri", uri}, {"version", 3}}}, {"contentChanges", {{{"text", "WRITELN\n"}}}}});
  const Json missing = client.diagnostics();
  ASSERT_FALSE(missing.empty());
  EXPECT_EQ(missing[0]["range"], range(0, 0, 0));
  client.notify("textDocument/didClose", {{"textDocument", {{"uri", uri}}}});
  EXPECT_TRUE(client.diagnostics().empty());
}

TEST(LanguageServer, CompletionOffersTheWordsTheRoutinesAndTheVariablesInScope) {
  const testing::TemporaryTree tree({});
  EditorClient client(tree.root());
  client.open(faultyFile);
  const Json inProcessFile = client.atPlace("textDocument/completion", 11, 2)["result"];
  for (const char* word : {"WHILE", "COPY", "CURRENTNAME", "ASSIGN", "twice", "processFile", "count", "size"}) {
    EXPECT_TRUE(offers(inProcessFile, word)) << word;
  }
  // The local of processFile and the parameter of twice are not seen elsewhere.
  const Json inBeforeFilePass = client.atPlace("textDocument/completion", 1, 0)["result"];
  EXPECT_TRUE(offers(inBeforeFilePass, "count"));
  EXPECT_FALSE(offers(inBeforeFilePass, "size"));
  EXPECT_FALSE(offers(inBeforeFilePass, "n"));
}

TEST(LanguageServer, HoverGivesTheSignatureAndDescriptionFromTheWordTables) {
  const testing::TemporaryTree tree({});
  EditorClient client(tree.root());
  client.open(faultyFile);
  const std::string copy = client.atPlace("textDocument/hover", 11, 24)["result"]["contents"]["value"];
  EXPECT_NE(copy.find("COPY(STRING, BYTE, BYTE): STRING"), std::string::npos) << copy;
  EXPECT_NE(copy.find("builtin: "), std::string::npos) << copy;
  const std::string count = client.atPlace("textDocument/hover", 10, 3)["result"]["contents"]["value"];
  EXPECT_NE(count.find("count : INTEGER"), std::string::npos) << count;
  EXPECT_NE(count.find("global variable"), std::string::npos) << count;
  EXPECT_TRUE(client.atPlace("textDocument/hover", 3, 0)["result"].is_null());
}

TEST(LanguageServer, DefinitionLeadsToTheRoutineHeaderOrTheDeclaration) {
  const testing::TemporaryTree tree({});
  EditorClient client(tree.root());
  client.open(faultyFile);
  const Json routine = client.atPlace("textDocument/definition", 10, 13)["result"];
  EXPECT_EQ(routine["uri"], uri);
  EXPECT_EQ(routine["range"], range(4, 9, 14));
  EXPECT_EQ(client.atPlace("textDocument/definition", 10, 20)["result"]["range"], range(1, 7, 12));
  EXPECT_EQ(client.atPlace("textDocument/definition", 5, 9)["result"]["range"], range(4, 15, 16));
  EXPECT_TRUE(client.atPlace("textDocument/definition", 12, 3)["result"].is_null());
}

TEST(LanguageServer, DocumentSymbolsListTheGlobalsAndTheRoutinesWithTheirOwnNames) {
  const testing::TemporaryTree tree({});
  EditorClient client(tree.root());
  client.open(faultyFile);
  const Json symbols = client.request("textDocument/documentSymbol", {{"textDocument", {{"uri", uri}}}})["result"];
  std::vector<std::string> names;
  for (const Json& symbol : symbols) names.push_back(symbol["name"]);
  EXPECT_EQ(names, (std::vector<std::string>{"count", "beforeFilePass", "twice", "processFile"}));
  EXPECT_EQ(symbols[2]["children"][0]["name"], "n");
  EXPECT_EQ(symbols[3]["children"][0]["name"], "size");
  EXPECT_EQ(symbols[3]["range"]["start"]["line"], 8);
  EXPECT_EQ(symbols[3]["range"]["end"]["line"], 13);
  EXPECT_EQ(symbols[3]["selectionRange"], range(8, 10, 21));
}

// Input an editor would never send is answered or passed over; the server goes on, and
// ends with 1 when the input ends or breaks off without a shutdown.
TEST(LanguageServer, MalformedInputIsAnsweredOrPassedOverWithoutEndingTheServer) {
  const testing::TemporaryTree tree({});
  struct Case {
    std::string input;  // sent after a good request
    int exitCode;       // once the input has ended
  };
  const std::vector<Case> cases = {
      {"Content-Length: 9\r\n\r\n{\"id\": 1,", 1},
      {"Content-Length: 5\r\n\r\n[1,2]", 1},
      {"Content-Length: 40\r\n\r\n{\"jsonrpc\":\"2.0\",\"method\":\"exit\"}", 1},
      {"Content-Length: nine\r\n\r\n{}", 1},
      {"Content-Length: 99999999999999999999\r\n\r\n{}", 1},
      {"Content-Length: 2\r\n\r\n{}Content-Length: 31\r\n\r\n{\"jsonrpc\":\"2.0\",\"method\":\"exit\"}", 1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.input);
    EditorClient client(tree.root());
    client.request("initialize", Json::object());
    client.server().send(test.input);
    EXPECT_EQ(client.finish(), test.exitCode);
  }
  // A message that is no JSON is answered, and the next one is served.
  EditorClient client(tree.root());
  client.server().send("Content-Length: 3\r\n\r\n{x}");
  EXPECT_EQ(client.nextWhere([](const Json& message) { return message.contains("error"); })["error"]["code"],
            static_cast<int>(ProtocolError::ParseError));
  EXPECT_TRUE(client.request("textDocument/hover", {{"textDocument", {{"uri", uri}}}})["error"].is_object());
  EXPECT_TRUE(client.request("shutdown", nullptr)["result"].is_null());
  client.notify("exit", nullptr);
  EXPECT_EQ(client.finish(), 0);
}

// Editors count characters in UTF-16 units: a character of two or three bytes is one
// unit, one of four bytes two, and a byte of no valid character one.
TEST(LanguageServer, ColumnsAreCountedInUnitsOfUtf16) {
  const std::string line = "a\xC3\xA9" "b\xF0\x9F\x98\x80" "c\xE9" "d";
  struct Case {
    std::uint32_t column;    // 1-based byte column
    std::int64_t character;  // the protocol's character
  };
  const Case cases[] = {{1, 0}, {2, 1}, {4, 2}, {5, 3}, {9, 5}, {10, 6}, {11, 7}, {12, 8}, {14, 10}};
  for (const Case& test : cases) {
    EXPECT_EQ(characterOfColumn(line, test.column), test.character) << test.column;
    if (test.column <= line.size() + 1) {
      EXPECT_EQ(columnOfCharacter(line, test.character), test.column) << test.column;
    }
  }
}

}  // namespace
}  // namespace tarnwell
