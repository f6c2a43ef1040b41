# Set-up commands: `make demo` builds and runs the main job, `make test` builds and runs every test.
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
# Suites run under ThreadSanitizer, labelled "threads": the component decodes arrays on worker
# threads, the FBX module imports through it, the host redraws progress from a thread of its
# own and generates the glyph item's view objects on several threads at once.
TSAN_TESTS ?= fbx_tests interchange_tests orvo_tests glyphitem_tests
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 10
DEMO_FILE ?= /usr/share/assimp/models/FBX/box.fbx

.PHONY: all deps configure build demo-build asan-build tsan-build fuzz-build demo test test-main test-asan test-tsan test-fuzz stress fuzz bench clean

all: build

deps:
	@scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The demo needs only the host and the modules, not the tests and benchmarks.
demo-build: configure
	cmake --build $(BUILD) -j $(JOBS) --target orvo interchange shapecanvas glyphitem

asan-build: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVO_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)

tsan-build: deps
	cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVO_TSAN=ON -DORVO_BENCH=OFF
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target $(TSAN_TESTS)

fuzz-build: deps
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVO_FUZZ=ON -DORVO_TESTS=OFF \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers

demo: demo-build
	$(BUILD)/bin/orvo load $(DEMO_FILE)

test: test-main test-asan test-tsan test-fuzz

test-main: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: asan-build
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) -LE slow

test-tsan: tsan-build
	cd $(TSAN_BUILD) && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
	  ctest --output-on-failure -j $(JOBS) -L threads

test-fuzz: fuzz-build
	scripts/run-fuzzers $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The attack classes at the sizes of a full attack run, under the sanitizers (too long for CI).
stress: asan-build
	cd $(ASAN_BUILD) && ORVO_STRESS=1 ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) -R 'ImportAttack|ImportHostile|HostileFiles|DocumentHostile'

fuzz: fuzz-build
	scripts/run-fuzzers $(FUZZ_BUILD) 600

bench: build
	@for b in $(BUILD)/bin/bench_*; do echo "== $$b"; $$b || exit 1; done

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD)
