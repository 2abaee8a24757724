# The two commands a player or a maintainer needs:
#   make run    builds and plays the game
#   make test   builds and runs every test
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps build run test bench shots sanitize soak clean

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

clean:
	rm -rf $(BUILD_DIR)
