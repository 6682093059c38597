/*
 * Runs an editor's language server as one loop: a message is read, parsed, handled and, if it is a
 * request, answered before the next is read. Requests go through answer, whose result or exception
 * handle turns into a reply; notifications go through notify, which stores, rechecks or drops a
 * document and sends its problems unasked. Both paths share documents_, so a request sees the text
 * that the notifications before it left, and a document must be stored before it can be asked
 * about.
 */
#include "host/language_server.h"

#include <map>
#include <string>
#include <utility>

#include "host/language_features.h"
#include "host/lsp_protocol.h"
#include "host/run.h"

namespace tarnwell {

namespace {

using Json = nlohmann::json;

// The file name the problems of a document give: the path of a file: URI, else the URI.
std::string fileNameOf(const std::string& uri) {
  constexpr std::string_view scheme = "file://";
  return uri.starts_with(scheme) ? uri.substr(scheme.size()) : uri;
}

Json capabilities() {
  // Change kind 1 asks the editor for the whole text with every change, which change() relies on.
  // A request offered here needs its branch in answer.
  return {{"capabilities",
           {{"textDocumentSync", {{"openClose", true}, {"change", 1}}},
            {"completionProvider", Json::object()},
            {"hoverProvider", true},
            {"definitionProvider", true},
            {"documentSymbolProvider", true}}},
          {"serverInfo", {{"name", "tarnwell"}, {"version", TARNWELL_VERSION}}}};
}

// A request whose parameters lack what it needs.
struct InvalidParameters {};
// A request of a method the server does not serve.
struct UnknownMethod {};

class LanguageServer {
 public:
  explicit LanguageServer(std::ostream& output) : output_(output) {}

  // Handles one message; false once "exit" has come.
  bool handle(const Json& message);
  int exitCode() const { return shutDown_ ? 0 : 1; }

 private:
  void notify(const Json& message);
  Json answer(const std::string& method, const Json& parameters);
  void open(const Json& parameters);
  void change(const Json& parameters);
  void close(const Json& parameters);
  // The list replaces the one the editor holds for that URI, so it is sent even when the check
  // found nothing; otherwise solved problems would stay on show.
  void publish(const OpenDocument& document) {
    writeMessage(output_, notificationMessage("textDocument/publishDiagnostics", diagnosticsOf(document)));
  }
  OpenDocument& documentOf(const Json& parameters);
  DocumentPlace placeIn(const OpenDocument& document, const Json& parameters);
  void store(const std::string& uri, std::string text);

  std::ostream& output_;                        // where the messages go
  // store makes and refills the entries, close removes them; a reference to one stays good while
  // others are added, since a map does not move its elements.
  std::map<std::string, OpenDocument> documents_;  // the open command files by URI
  // Set by answer and never cleared: from then on handle refuses every request but another
  // shutdown, and exitCode gives 0.
  bool shutDown_ = false;                       // "shutdown" has been answered
};

bool LanguageServer::handle(const Json& message) {
  if (!message.is_object() || !message.contains("method") || !message["method"].is_string()) {
    // An answer to a request of ours (we send none) or no message at all.
    if (message.is_object() && message.contains("id") && !message.contains("result") && !message.contains("error")) {
      writeMessage(output_, errorMessage(message["id"], ProtocolError::InvalidRequest, "no method"));
    }
    return true;
  }
  const std::string method = message["method"];
  if (method == "exit") return false;
  if (!message.contains("id")) {
    notify(message);
    return true;
  }
  const Json& id = message["id"];
  // Missing parameters become an empty object, so a method that needs some fails in at() and is
  // answered with InvalidParams.
  const Json parameters = message.value("params", Json::object());
  try {
    if (shutDown_ && method != "shutdown") {
      writeMessage(output_, errorMessage(id, ProtocolError::InvalidRequest, "the server has been shut down"));
    } else {
      // answer finishes before anything is written, so when it throws one of the types caught
      // below, the error is the one reply to this id.
      writeMessage(output_, resultMessage(id, answer(method, parameters)));
    }
  } catch (const InvalidParameters&) {
    writeMessage(output_, errorMessage(id, ProtocolError::InvalidParams, "the parameters lack what " + method + " needs"));
  } catch (const Json::exception&) {
    // A parameter of the wrong type, or one missing that at() asked for.
    writeMessage(output_, errorMessage(id, ProtocolError::InvalidParams, "the parameters lack what " + method + " needs"));
  } catch (const UnknownMethod&) {
    writeMessage(output_, errorMessage(id, ProtocolError::MethodNotFound, "unknown method " + method));
  }
  return true;
}

// Notifications have no answer: one that cannot be read is passed over.
void LanguageServer::notify(const Json& message) {
  const std::string method = message["method"];
  const Json parameters = message.value("params", Json::object());
  try {
    if (method == "textDocument/didOpen") open(parameters);
    if (method == "textDocument/didChange") change(parameters);
    if (method == "textDocument/didClose") close(parameters);
  } catch (const InvalidParameters&) {
  } catch (const Json::exception&) {
  }
}

Json LanguageServer::answer(const std::string& method, const Json& parameters) {
  if (method == "initialize") return capabilities();
  if (method == "shutdown") {
    shutDown_ = true;
    // The result is a JSON null: there is nothing to tell, but a request still needs its answer.
    return nullptr;
  }
  const bool atPlace = method == "textDocument/completion" || method == "textDocument/hover" ||
                       method == "textDocument/definition";
  if (method == "textDocument/documentSymbol") return documentSymbols(documentOf(parameters));
  // Thrown before the document is looked up, so an unknown method is reported as such whatever its
  // parameters hold.
  if (!atPlace) throw UnknownMethod{};
  OpenDocument& document = documentOf(parameters);
  const DocumentPlace place = placeIn(document, parameters);
  if (method == "textDocument/completion") return completionsAt(document, place);
  if (method == "textDocument/hover") return hoverAt(document, place);
  return definitionAt(document, place);
}

void LanguageServer::store(const std::string& uri, std::string text) {
  // Makes the entry when the URI is new and finds it again later; a change for a URI not yet
  // stored makes one too.
  OpenDocument& document = documents_[uri];
  document.uri = uri;
  document.text = std::move(text);
  // Reads document.text because text has been moved from. The check must be renewed along with the
  // text, or answers would use places in the old one.
  document.check = checkDocument(document.text, fileNameOf(uri));
  publish(document);
}

void LanguageServer::open(const Json& parameters) {
  const Json& item = parameters.at("textDocument");
  store(item.at("uri").get<std::string>(), item.at("text").get<std::string>());
}

// Full synchronization: the last change holds the whole text.
void LanguageServer::change(const Json& parameters) {
  const Json& changes = parameters.at("contentChanges");
  if (!changes.is_array() || changes.empty()) throw InvalidParameters{};
  // Both values are fetched before store runs, so a missing one leaves the document as it was.
  store(parameters.at("textDocument").at("uri").get<std::string>(), changes.back().at("text").get<std::string>());
}

// A closed file's problems are taken off the editor's list.
void LanguageServer::close(const Json& parameters) {
  const std::string uri = parameters.at("textDocument").at("uri").get<std::string>();
  // From here on requests for the URI get InvalidParams. Erasing one that is not stored does
  // nothing, and the empty list is sent all the same.
  documents_.erase(uri);
  writeMessage(output_, notificationMessage("textDocument/publishDiagnostics",
                                            {{"uri", uri}, {"diagnostics", Json::array()}}));
}

OpenDocument& LanguageServer::documentOf(const Json& parameters) {
  const auto found = documents_.find(parameters.at("textDocument").at("uri").get<std::string>());
  if (found == documents_.end()) throw InvalidParameters{};
  return found->second;
}

DocumentPlace LanguageServer::placeIn(const OpenDocument& document, const Json& parameters) {
  const Json& position = parameters.at("position");
  if (!position.is_object()) throw InvalidParameters{};
  return placeOfPosition(document.text, position);
}

}  // namespace

int serveLanguage(std::istream& input, std::ostream& output) {
  LanguageServer server(output);
  for (;;) {
    const ReadMessage read = readMessage(input);
    if (read.kind != ReadMessage::Kind::Message) return 1;
    // With exceptions turned off, broken JSON gives a discarded value. The loop can go on after
    // it, because the header told where the body ends.
    const Json message = Json::parse(read.body, nullptr, false);
    if (message.is_discarded()) {
      writeMessage(output, errorMessage(nullptr, ProtocolError::ParseError, "the message is no JSON"));
      continue;
    }
    if (!server.handle(message)) return server.exitCode();
  }
}

}  // namespace tarnwell
