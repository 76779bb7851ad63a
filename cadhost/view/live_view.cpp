#include "cadhost/view/live_view.h"

#include <sys/random.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include <httplib.h>

#include "cadhost/io/outside_answers.h"
#include "cadhost/session/session.h"
#include "cadhost/db/database.h"
#include "cadhost/editor/temporary_graphics.h"
#include "cadhost/raster/raster_pyramid.h"
#include "cadhost/view/page_files.h"
#include "cadhost/view/scene.h"

namespace cadhost::view {

struct LiveView::State {
  httplib::Server server;
  std::thread thread;
  int port = 0;
  std::string token;

  std::mutex lock;
  std::condition_variable changed;
  bool stopping = false;
  std::uint64_t revision = 0;       // of the scene below
  std::uint64_t promptVersion = 0;  // goes up whenever the waiting prompt changes
  std::vector<std::filesystem::path> rasters; // as the last scene sent named them
  // Opened when first asked for, one per file however many images show it.
  std::map<std::filesystem::path, std::shared_ptr<RasterPyramid>> pyramids;
  std::uint64_t rastersVersion = 0; // goes up whenever the list of rasters grows
  std::condition_variable rastersChanged;
  std::thread overviews; // makes the overviews of new rasters while the page is still loading

  // The raster files as the scenes number them (main thread only, held by the work it is given).
  std::shared_ptr<RasterFiles> files = std::make_shared<RasterFiles>();
  // Which state of the drawing each recent revision showed (main thread only, held likewise), so
  // that a page that holds one is sent what changed since.
  struct Shown {
    std::uint64_t revision = 0;
    std::deque<std::pair<std::uint64_t, Database::Revision>> recent; // oldest first
  };
  std::shared_ptr<Shown> shown = std::make_shared<Shown>();

  // What the last revision was given for (main thread only).
  std::optional<Database::Revision> shownDrawing;
  const Database* shownDatabase = nullptr;
  std::vector<TemporaryVector> shownTemporary;
};

namespace {

// 128 bits from the kernel's generator, as hex.
std::optional<std::string> randomToken() {
  unsigned char bytes[16];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n <= 0) return std::nullopt;
    got += static_cast<std::size_t>(n);
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string token;
  for (const unsigned char b : bytes) {
    token += kDigits[b >> 4];
    token += kDigits[b & 15];
  }
  return token;
}

bool sameVectors(const std::vector<TemporaryVector>& a, const std::vector<TemporaryVector>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!(a[i].from == b[i].from && a[i].to == b[i].to && a[i].colour == b[i].colour &&
          a[i].highlighted == b[i].highlighted))
      return false;
  return true;
}

const char* wantedName(Wanted wanted) {
  switch (wanted) {
  case Wanted::point: return "point";
  case Wanted::object: return "object";
  case Wanted::objects: return "objects";
  default: return "none";
  }
}

std::optional<double> numberParam(const httplib::Request& request, const char* name) {
  if (!request.has_param(name)) return std::nullopt;
  const std::string text = request.get_param_value(name);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

void refuse(httplib::Response& response, int status, const char* why) {
  response.status = status;
  response.set_content(why, "text/plain; charset=utf-8");
}

// The pyramid of the drawing's raster with this index, opened once; null if there is none or
// libvips cannot read it. Only the index comes from the request: the file is the drawing's.
std::shared_ptr<RasterPyramid> pyramidOf(LiveView::State& s, std::size_t index) {
  std::filesystem::path file;
  {
    std::lock_guard guard(s.lock);
    if (index >= s.rasters.size() || s.rasters[index].empty()) return nullptr;
    file = s.rasters[index];
    if (const auto found = s.pyramids.find(file); found != s.pyramids.end()) return found->second;
  }
  std::string error;
  std::shared_ptr<RasterPyramid> opened = RasterPyramid::open(file, error);
  if (!opened) return nullptr;
  std::lock_guard guard(s.lock);
  if (std::find(s.rasters.begin(), s.rasters.end(), file) == s.rasters.end()) return opened; // the drawing moved on
  return s.pyramids.try_emplace(file, std::move(opened)).first->second;
}

// Each new list of rasters has its overviews made at once, one file after the other: the first
// picture needs them, and the page asks for them only once it has loaded and read the scene.
void makeOverviews(LiveView::State& s) {
  std::uint64_t made = 0;
  std::unique_lock guard(s.lock);
  while (true) {
    s.rastersChanged.wait(guard, [&] { return s.stopping || s.rastersVersion != made; });
    if (s.stopping) return;
    made = s.rastersVersion;
    const std::size_t count = s.rasters.size();
    guard.unlock();
    for (std::size_t i = 0; i < count; ++i) {
      {
        std::lock_guard check(s.lock);
        if (s.stopping || s.rastersVersion != made) break;
      }
      if (const auto pyramid = pyramidOf(s, i)) pyramid->makeOverview();
    }
    guard.lock();
  }
}

std::string levelsJson(const RasterPyramid& pyramid) {
  const auto& levels = pyramid.levels();
  std::string json = "{\"w\":" + std::to_string(levels[0].width) + ",\"h\":" + std::to_string(levels[0].height) +
                     ",\"tile\":" + std::to_string(kTileSide) + ",\"levels\":[";
  for (std::size_t k = 0; k < levels.size(); ++k)
    json += (k ? ",[" : "[") + std::to_string(levels[k].width) + "," + std::to_string(levels[k].height) + "]";
  return json + "]}";
}

// What the main thread made for a request: the JSON and the raster files as it numbered them.
struct Made {
  std::string json;
  RasterFiles rasters;
  std::uint64_t revision = 0; // what the drawing was when it was made
};

struct Asked {
  std::mutex lock;
  std::condition_variable done;
  std::optional<Made> made;
  bool abandoned = false;
};

bool stopping(LiveView::State& s) {
  std::lock_guard guard(s.lock);
  return s.stopping;
}

// The page's queries read the drawing, which only the main thread may do: it makes the answer
// while it waits for a line or a key. Nothing when it does not within the patience (a command
// holds it), when the work gave way to what the user typed, or the view stops meanwhile.
using Work = std::function<std::optional<std::string>(RasterFiles&)>;
std::optional<Made> askMainThread(LiveView::State& s, Work work, std::chrono::milliseconds patience) {
  auto asked = std::make_shared<Asked>();
  postMainThreadWork([asked, files = s.files, shown = s.shown, work = std::move(work)] {
    {
      std::lock_guard guard(asked->lock);
      if (asked->abandoned) return;
    }
    Made made{work(*files).value_or(""), *files, shown->revision};
    {
      std::lock_guard guard(asked->lock);
      asked->made = std::move(made);
    }
    asked->done.notify_all();
  });
  const auto until = std::chrono::steady_clock::now() + patience;
  std::unique_lock guard(asked->lock);
  while (!asked->made) { // an empty text: the work gave way
    if (std::chrono::steady_clock::now() >= until || stopping(s)) {
      asked->abandoned = true;
      return std::nullopt;
    }
    asked->done.wait_for(guard, std::chrono::milliseconds(100));
  }
  {
    // The list only grows, and keeps each file's index: the longer one is the newer.
    std::lock_guard state(s.lock);
    if (asked->made->rasters.size() >= s.rasters.size() && asked->made->rasters != s.rasters) {
      s.rasters = std::move(asked->made->rasters);
      ++s.rastersVersion;
      s.rastersChanged.notify_all();
    }
  }
  if (asked->made->json.empty()) return std::nullopt;
  return std::move(asked->made);
}

void answerFromMainThread(LiveView::State& s, httplib::Response& response, Work work,
                          std::chrono::milliseconds patience) {
  const auto made = askMainThread(s, std::move(work), patience);
  if (!made) return refuse(response, 503, "cadhost is busy; ask again\n");
  response.set_header("X-Scene-Revision", std::to_string(made->revision));
  // Not the bare type, which the server library would compress: on the loopback that costs far
  // more than it saves (brotli takes most of a second on a scene of a few MB).
  response.set_content(made->json, "application/json; charset=utf-8");
}

std::optional<SceneRegion> regionParams(const httplib::Request& request) {
  const auto x0 = numberParam(request, "x0"), y0 = numberParam(request, "y0");
  const auto x1 = numberParam(request, "x1"), y1 = numberParam(request, "y1");
  const auto px = numberParam(request, "px");
  if (!x0 || !y0 || !x1 || !y1 || !px || !(*x1 > *x0) || !(*y1 > *y0) || !(*px > 0)) return std::nullopt;
  return SceneRegion{*x0, *y0, *x1, *y1, *px};
}

bool plainHandle(const std::string& text) {
  return !text.empty() && text.size() <= 16 &&
         std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

void routes(LiveView::State& s) {
  const std::string prefix = "/" + s.token + "/";
  // Every request names the token and the loopback address with this port as its host: a page
  // of another site that reached the port by a name of its own (DNS rebinding) is refused.
  s.server.set_pre_routing_handler([&s, prefix](const httplib::Request& request, httplib::Response& response) {
    const std::string host = request.get_header_value("Host");
    const std::string port = ":" + std::to_string(s.port);
    const bool loopback = host == "127.0.0.1" + port || host == "localhost" + port;
    if (!loopback || !request.path.starts_with(prefix)) {
      refuse(response, 403, "forbidden\n");
      return httplib::Server::HandlerResponse::Handled;
    }
    response.set_header("Cache-Control", "no-store");
    response.set_header("X-Content-Type-Options", "nosniff");
    response.set_header("Referrer-Policy", "no-referrer");
    response.set_header("Content-Security-Policy",
                        "default-src 'self'; img-src 'self' blob: data:; style-src 'self'; script-src 'self'");
    return httplib::Server::HandlerResponse::Unhandled;
  });
  // The whole scene without a region; the part that the page shows with one.
  s.server.Get(prefix + "scene", [&s](const httplib::Request& request, httplib::Response& response) {
    const bool part = request.has_param("x0");
    const auto region = regionParams(request);
    if (part && !region) return refuse(response, 400, "the region is not a rectangle with a pixel size\n");
    if (!part)
      return answerFromMainThread(s, response, [](RasterFiles& files) -> std::optional<std::string> {
        return buildScene(drawing(), session().drawingPath, temporaryVectors(), files);
      }, std::chrono::minutes(2));
    // The terminal never waits for the picture: a part that takes long gives way to a line typed.
    answerFromMainThread(s, response, [r = *region](RasterFiles& files) {
      return regionScene(drawing(), session().drawingPath, temporaryVectors(), r, files, inputWaits);
    }, std::chrono::seconds(10));
  });
  // What changed since the revision that the page holds, in the part it holds; the part anew
  // where that is not known or too much changed.
  s.server.Get(prefix + "delta", [&s](const httplib::Request& request, httplib::Response& response) {
    const auto region = regionParams(request);
    const auto since = numberParam(request, "since");
    if (!region || !since || !(*since >= 0)) return refuse(response, 400, "the delta names no revision and region\n");
    answerFromMainThread(s, response, [r = *region, since = static_cast<std::uint64_t>(*since), shown = s.shown](RasterFiles& files) {
      const Database& db = drawing();
      for (const auto& [revision, state] : shown->recent)
        if (revision == since)
          if (auto delta = regionDelta(db, session().drawingPath, temporaryVectors(), r, state, files)) return delta;
      return regionScene(db, session().drawingPath, temporaryVectors(), r, files, inputWaits);
    }, std::chrono::seconds(10));
  });
  s.server.Get(prefix + "extents", [&s](const httplib::Request&, httplib::Response& response) {
    answerFromMainThread(s, response, [](RasterFiles&) -> std::optional<std::string> { return extentsJson(drawing()); },
                         std::chrono::seconds(10));
  });
  s.server.Get(prefix + "box", [&s](const httplib::Request& request, httplib::Response& response) {
    const std::string handle = request.get_param_value("h");
    if (!plainHandle(handle)) return refuse(response, 400, "not a handle\n");
    answerFromMainThread(s, response,
                         [handle](RasterFiles&) -> std::optional<std::string> { return handleBoxJson(drawing(), handle); },
                         std::chrono::seconds(10));
  });
  // A raster is served as a pyramid: its levels, a tile of a level, or the whole at the
  // overview level.
  s.server.Get(prefix + R"(raster/(\d{1,9})/info)", [&s](const httplib::Request& request, httplib::Response& response) {
    const auto pyramid = pyramidOf(s, std::stoul(request.matches[1].str()));
    if (!pyramid) return refuse(response, 404, "no such raster\n");
    response.set_content(levelsJson(*pyramid), "application/json");
  });
  s.server.Get(prefix + R"(raster/(\d{1,9})/(\d{1,2})/(\d{1,7})/(\d{1,7}))",
               [&s](const httplib::Request& request, httplib::Response& response) {
                 const auto pyramid = pyramidOf(s, std::stoul(request.matches[1].str()));
                 if (!pyramid) return refuse(response, 404, "no such raster\n");
                 const auto tile = pyramid->tilePng(std::stoi(request.matches[2].str()), std::stoi(request.matches[3].str()),
                                                    std::stoi(request.matches[4].str()));
                 if (!tile) return refuse(response, 404, "no such tile\n");
                 response.set_content(*tile, "image/png");
               });
  s.server.Get(prefix + R"(raster/(\d{1,9}))", [&s](const httplib::Request& request, httplib::Response& response) {
    const auto pyramid = pyramidOf(s, std::stoul(request.matches[1].str()));
    if (!pyramid) return refuse(response, 404, "no such raster\n");
    const auto overview = pyramid->overviewPng();
    if (!overview) return refuse(response, 404, "the raster cannot be read\n");
    response.set_content(*overview, "image/png");
  });
  s.server.Post(prefix + "answer", [](const httplib::Request& request, httplib::Response& response) {
    OutsideAnswer answer;
    const std::string kind = request.get_param_value("kind");
    if (kind == "point") answer.kind = OutsideAnswer::Kind::point;
    else if (kind == "window") answer.kind = OutsideAnswer::Kind::window;
    else if (kind == "crossing") answer.kind = OutsideAnswer::Kind::crossing;
    else if (kind == "cancel") answer.kind = OutsideAnswer::Kind::cancel;
    else return refuse(response, 400, "unknown kind of answer\n");
    const auto serial = numberParam(request, "prompt");
    if (!serial) return refuse(response, 400, "the answer names no prompt\n");
    answer.serial = static_cast<std::uint64_t>(*serial);
    const bool corners = answer.kind == OutsideAnswer::Kind::window || answer.kind == OutsideAnswer::Kind::crossing;
    if (answer.kind != OutsideAnswer::Kind::cancel) {
      const auto x1 = numberParam(request, "x1"), y1 = numberParam(request, "y1");
      const auto x2 = numberParam(request, "x2"), y2 = numberParam(request, "y2");
      if (!x1 || !y1 || (corners && (!x2 || !y2))) return refuse(response, 400, "the answer lacks coordinates\n");
      answer.x1 = *x1;
      answer.y1 = *y1;
      if (corners) {
        answer.x2 = *x2;
        answer.y2 = *y2;
      }
    }
    if (!offerAnswer(answer)) return refuse(response, 409, "no prompt waits for that answer\n");
    response.set_content("taken\n", "text/plain; charset=utf-8");
  });
  s.server.Get(prefix + "events", [&s](const httplib::Request&, httplib::Response& response) {
    response.set_chunked_content_provider(
        "text/event-stream",
        [&s, sentRevision = std::uint64_t(-1), sentPrompt = std::uint64_t(-1)](std::size_t,
                                                                               httplib::DataSink& sink) mutable {
          std::unique_lock guard(s.lock);
          s.changed.wait_for(guard, std::chrono::seconds(15), [&] {
            return s.stopping || s.revision != sentRevision || s.promptVersion != sentPrompt;
          });
          if (s.stopping) {
            sink.done();
            return false;
          }
          std::string message = ": still here\n\n";
          if (s.revision != sentRevision || s.promptVersion != sentPrompt) {
            sentRevision = s.revision;
            sentPrompt = s.promptVersion;
            guard.unlock();
            const PromptState prompt = waitingPrompt();
            message = "data: {\"revision\":" + std::to_string(sentRevision) + ",\"prompt\":" +
                      std::to_string(prompt.serial) + ",\"wants\":\"" + wantedName(prompt.wanted) +
                      "\",\"answered\":" + (prompt.answered ? "true" : "false") + "}\n\n";
          } else {
            guard.unlock();
          }
          return sink.write(message.data(), message.size());
        });
  });
  // The page's own files last: their pattern would take the names above.
  s.server.Get(prefix + R"(([a-z_.]*))", [](const httplib::Request& request, httplib::Response& response) {
    const PageFile* file = pageFile(request.matches[1].str());
    if (!file) return refuse(response, 404, "not found\n");
    response.set_content(file->bytes.data(), file->bytes.size(), file->mimeType.data());
  });
}

} // namespace

LiveView::LiveView() : state_(std::make_unique<State>()) {}

std::unique_ptr<LiveView> LiveView::start(int port, std::string& error) {
  const auto token = randomToken();
  if (!token) {
    error = "no random token could be made";
    return nullptr;
  }
  std::unique_ptr<LiveView> view(new LiveView());
  State& s = *view->state_;
  s.token = *token;
  s.server.set_keep_alive_max_count(1000);
  // A small answer (what changed) goes out at once, not after the page's delayed acknowledgement.
  s.server.set_tcp_nodelay(true);
  s.server.set_payload_max_length(64 * 1024);
  if (port == 0) {
    s.port = s.server.bind_to_any_port("127.0.0.1");
    if (s.port <= 0) {
      error = "no free port on 127.0.0.1";
      return nullptr;
    }
  } else {
    if (!s.server.bind_to_port("127.0.0.1", port)) {
      error = "port " + std::to_string(port) + " on 127.0.0.1 is not free";
      return nullptr;
    }
    s.port = port;
  }
  routes(s);
  view->publish();
  setPromptListener([&s] {
    {
      std::lock_guard guard(s.lock);
      ++s.promptVersion;
    }
    s.changed.notify_all();
  });
  LiveView* self = view.get();
  setWaitListener([self] { self->publish(); });
  s.thread = std::thread([&s] { s.server.listen_after_bind(); });
  s.overviews = std::thread([&s] { makeOverviews(s); });
  return view;
}

LiveView::~LiveView() {
  setWaitListener({});
  setPromptListener({});
  {
    std::lock_guard guard(state_->lock);
    state_->stopping = true;
  }
  state_->changed.notify_all();
  state_->rastersChanged.notify_all();
  state_->server.stop();
  if (state_->thread.joinable()) state_->thread.join();
  if (state_->overviews.joinable()) state_->overviews.join();
}

std::string LiveView::address() const {
  return "http://127.0.0.1:" + std::to_string(state_->port) + "/" + state_->token + "/";
}

// Only says that the drawing changed: the page asks for what changed in what it shows, and the
// main thread reads it then.
void LiveView::publish() {
  State& s = *state_;
  const Database& db = drawing();
  const auto& temporary = temporaryVectors();
  if (s.shownDatabase == &db && s.shownDrawing == db.revision() && sameVectors(s.shownTemporary, temporary)) return;
  s.shownDatabase = &db;
  s.shownDrawing = db.revision();
  s.shownTemporary = temporary;
  constexpr std::size_t kRecent = 64; // a page behind by more is sent its part anew
  {
    std::lock_guard guard(s.lock);
    ++s.revision;
    s.shown->revision = s.revision;
  }
  s.shown->recent.emplace_back(s.shown->revision, db.revision());
  if (s.shown->recent.size() > kRecent) s.shown->recent.pop_front();
  s.changed.notify_all();
}

} // namespace cadhost::view
