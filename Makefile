# The two entry points of the README: `make run` and `make test`.
BUILD ?= build
JOBS  ?= $(shell nproc)

.PHONY: deps build run test clean

deps:
	@bash scripts/deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j$(JOBS)

# The flags are looked up below the working directory, so start from the build folder.
run: build
	cd $(BUILD) && ./velora

# Further suites (sanitizers, fuzzing, packaging, ...) add their targets to TEST_EXTRA in mk/*.mk.
TEST_EXTRA :=
-include mk/*.mk

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$(JOBS)
	@for t in $(TEST_EXTRA); do $(MAKE) --no-print-directory $$t || exit 1; done

clean:
	rm -rf $(BUILD)
