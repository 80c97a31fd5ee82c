# The two commands: `make run` and `make test`. Each installs what is missing
# (scripts/setup.sh, as root or through sudo), configures and builds.
PRESET ?= default
BUILD := build/$(PRESET)
RUN_DIR := $(BUILD)/run

.PHONY: run test setup build sanitize clang release fuzz clean

setup:
	@bash scripts/setup.sh

build: setup
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET)

# ZEB on the demo pack, in a working folder of its own so extracted files land there.
# Builds only ZEB and what it reads (zeb.tpk, the demo pack), not the tests.
run: setup
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET) --target zeb
	@mkdir -p $(RUN_DIR)
	@test -f $(RUN_DIR)/demo.pak || cp $(BUILD)/demo.pak $(RUN_DIR)/demo.pak
	cd $(RUN_DIR) && ../zeb $(ZEB_OPTIONS) demo.pak

# Every test, in the normal build and under the sanitizers; every fuzz target replays its seeds.
test: build
	ctest --preset $(PRESET)
	$(MAKE) --no-print-directory sanitize
	$(MAKE) --no-print-directory fuzz

# Fuzz campaigns: `make fuzz FUZZ_SECONDS=600` runs each target that long (0: replay the seeds).
FUZZ_SECONDS ?= 0
fuzz: setup
	bash fuzz/run.sh $(FUZZ_SECONDS)

sanitize: setup
	cmake --preset sanitize
	cmake --build --preset sanitize
	ctest --preset sanitize

clang release: setup
	cmake --preset $@
	cmake --build --preset $@

clean:
	rm -rf build
