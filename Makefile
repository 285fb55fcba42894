# The two entry points of the README: `make run` and `make test`.
BUILD ?= build
JOBS  ?= $(shell nproc)
CONFIGURE = cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: deps deps-test build build-test run test clean

# What building and playing need, and what the tests need besides.
deps:
	@bash scripts/deps.sh run
deps-test:
	@bash scripts/deps.sh test

# The program alone: no tests, benchmarks or packaging checks to configure or build.
build: deps
	$(CONFIGURE) -DVELORA_TESTS=OFF -DVELORA_BENCH=OFF
	cmake --build $(BUILD) -j$(JOBS)

build-test: deps-test
	$(CONFIGURE) -DVELORA_TESTS=ON -DVELORA_BENCH=ON
	cmake --build $(BUILD) -j$(JOBS)

# The flags are looked up below the working directory, so start from the build folder.
run: build
	cd $(BUILD) && ./velora

# Further suites (sanitizers, fuzzing, packaging, ...) add their targets to TEST_EXTRA in mk/*.mk.
TEST_EXTRA :=
-include mk/*.mk

test: build-test
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$(JOBS)
	@for t in $(TEST_EXTRA); do $(MAKE) --no-print-directory $$t || exit 1; done

clean:
	rm -rf $(BUILD)
