# The two commands a player or a maintainer needs:
#   make run    builds and plays the game
#   make test   builds and runs every test
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps build run test bench shots sanitize soak clean web run-web smoke-web test-web

all: build

deps:
	@scripts/install-deps

build: deps
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@scripts/run-game $(BUILD_DIR)/ringrise

test: build
	@ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS) -LE soak

bench: build
	@scripts/run-bench $(BUILD_DIR)

# Every screen's scripted moments as PNG files under build/shots/ (see README).
shots: build
	@rm -rf $(BUILD_DIR)/shots
	@$(BUILD_DIR)/tests/game/scene/shots $(BUILD_DIR)/shots

# The tests and a bot run built with the address, undefined-behaviour and
# leak sanitizers; any report fails the run.
SANITIZE_DIR ?= build-sanitize
SANITIZE_LEVELS ?= 20
sanitize: deps
	@cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=Debug -DRINGRISE_SANITIZE=ON >/dev/null
	@cmake --build $(SANITIZE_DIR) -j $(JOBS)
	@ASAN_OPTIONS=detect_leaks=1:halt_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j $(JOBS) -LE 'soak|gl'
	@# The GL driver (Mesa) keeps a few hundred bytes past its own unloading,
	@# where no stack can be read: the GL tests run with every check but leaks.
	@ASAN_OPTIONS=detect_leaks=0:halt_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j $(JOBS) -L gl -LE soak
	@scripts/bot-run $(SANITIZE_DIR)/ringrise $(SANITIZE_LEVELS)

# The long runs: soak, crash and determinism tests.
soak: build
	@ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS) -L soak

# The browser build: build-web/ holds the page, its loader, the WebAssembly
# module and the font; build-web/deps the libraries built once for it.
WEB_DIR ?= build-web
WEB_JOBS ?= $(JOBS)
HOST ?= 127.0.0.1
PORT ?= 8000
web:
	@JOBS=$(WEB_JOBS) scripts/install-web-deps $(WEB_DIR)/deps
	@NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B $(WEB_DIR)/app -DCMAKE_BUILD_TYPE=Release \
	  -DRINGRISE_WEB_DEPS=$(abspath $(WEB_DIR))/deps/prefix >/dev/null
	@NODE_PATH=/usr/share/nodejs cmake --build $(WEB_DIR)/app -j $(WEB_JOBS)
	@cp $(WEB_DIR)/app/index.html $(WEB_DIR)/app/ringrise.js $(WEB_DIR)/app/ringrise.wasm \
	  $(WEB_DIR)/app/ringrise.data $(WEB_DIR)/

run-web: web
	@scripts/serve-web $(WEB_DIR) $(HOST) $(PORT)

# The page in headless Chromium: it loads without an error, draws, and a tap
# starts play.
smoke-web: web
	@scripts/web-smoke $(WEB_DIR)

# The browser tests (web/test/web-tests.mjs): the page in headless Chromium,
# beside the native game and the same build in node.
test-web: build
	@scripts/install-deps --web $(WEB_DIR)/deps
	@$(MAKE) --no-print-directory web
	@scripts/web-test $(WEB_DIR) $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR)
