# Set-up, build, run and test. Every target installs what it needs first.
BUILD ?= build
BUILD_SAN ?= build-sanitize
BUILD_FUZZ ?= build-fuzz
GENERATOR := -G Ninja
DDHOST := $(BUILD)/tools/ddhost/ddhost

.PHONY: deps configure build run test build-sanitize check-sanitize fuzz fuzz-smoke bench clean

deps:
	@scripts/deps.sh

configure: deps
	@test -f $(BUILD)/build.ninja || cmake -S . -B $(BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD)

# The main job: the driver's identity and catalog, then the simulated transmitter: upload its
# configuration through HART frames and show the online menu tree with each variable's value.
DEVICE := sim:$(BUILD)/device.json
run: build
	$(DDHOST) info
	$(DDHOST) items --summary
	$(DDHOST) upload --device $(DEVICE) --out $(BUILD)/upload.json
	$(DDHOST) tree root_menu --device $(DEVICE)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j2

# The whole test suite under AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer (clang):
# any report fails its test. This build also carries the fuzz targets (for fuzz-smoke).
SAN_ENV := ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
build-sanitize: deps
	@test -f $(BUILD_SAN)/build.ninja || CC=clang CXX=clang++ cmake -S . -B $(BUILD_SAN) $(GENERATOR) \
	  -DCMAKE_BUILD_TYPE=Debug -DQVS_SANITIZE=ON -DQVS_FUZZ=ON -DQVS_BENCH=OFF
	cmake --build $(BUILD_SAN)

check-sanitize: build-sanitize
	$(SAN_ENV) ctest --test-dir $(BUILD_SAN) --output-on-failure -j2

# Every fuzz target for FUZZ_SECONDS each (optimised build of its own).
FUZZ_SECONDS ?= 60
fuzz: deps
	@test -f $(BUILD_FUZZ)/build.ninja || CC=clang CXX=clang++ cmake -S . -B $(BUILD_FUZZ) $(GENERATOR) \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQVS_FUZZ=ON -DQVS_TESTS=OFF -DQVS_BENCH=OFF
	cmake --build $(BUILD_FUZZ)
	$(SAN_ENV) scripts/run-fuzzers.sh $(BUILD_FUZZ) $(FUZZ_SECONDS)

# CI's short fuzz run: the targets of the sanitizer build, FUZZ_SMOKE_SECONDS each.
FUZZ_SMOKE_SECONDS ?= 30
fuzz-smoke: build-sanitize
	$(SAN_ENV) scripts/run-fuzzers.sh $(BUILD_SAN) $(FUZZ_SMOKE_SECONDS)

bench: build
	$(BUILD)/bench/qvs_bench --benchmark_counters_tabular=true

clean:
	rm -rf $(BUILD) $(BUILD_SAN) $(BUILD_FUZZ)
