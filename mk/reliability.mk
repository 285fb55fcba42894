# Reliability checks, part of `make test`: the whole test suite built with AddressSanitizer and
# UndefinedBehaviorSanitizer, and a bounded libFuzzer run on the JPEG loader.
SAN_BUILD  ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_TIME  ?= 60
# The target decodes as the picker's cells do, into 200 x 100, so memory follows that and the
# work the data present, whatever the header claims: anything slower or larger than these is a
# finding. The one allocation that follows the header is libjpeg's coefficient buffer of a file
# with several scans, up to 256 MiB (in one piece for a single component), taken from the system
# but only touched where the data reach; hence the single-allocation limit above it. ASan marks
# such an allocation in its shadow memory (an eighth of it): a few tenths of a second at most.
FUZZ_LIMITS = -timeout=1 -rss_limit_mb=384 -malloc_limit_mb=320
# ASan keeps freed memory in quarantine, 256 MiB by default: that alone would pass the RSS limit
# after a few large pictures, though none of them is still in use.
FUZZ_ASAN  = ASAN_OPTIONS=quarantine_size_mb=16
# One run of the target over the kept corpus and the seeds, for FUZZ_TIME seconds.
FUZZ_RUN   = $(FUZZ_ASAN) $(FUZZ_BUILD)/fuzz/fuzz_jpegloader $(FUZZ_BUILD)/corpus $(FUZZ_BUILD)/fuzz/seeds \
  -dict=fuzz/jpeg.dict $(FUZZ_LIMITS) -max_total_time=$(FUZZ_TIME) -print_final_stats=1 \
  -artifact_prefix=$(FUZZ_BUILD)/findings/

.PHONY: test-sanitize test-fuzz fuzz-build fuzz-long

test-sanitize: deps-test
	cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELORA_SANITIZE=ON -DVELORA_TESTS=ON
	cmake --build $(SAN_BUILD) -j$(JOBS)
	cd $(SAN_BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$(JOBS)

# libjpeg for the fuzz target, built once from Debian's source package with the fuzzer's
# instrumentation and kept in $(FUZZ_BUILD)/libjpeg; the program keeps the system's library.
# VELORA_LIBJPEG_SRC=DIR builds that source tree instead (scripts/fuzz-libjpeg.sh). The script
# leaves either a finished install or, where the archive serves no source, the warning it printed.
FUZZ_LIBJPEG = $(abspath $(FUZZ_BUILD))/libjpeg
fuzz-build: deps-test
	JOBS=$(JOBS) scripts/fuzz-libjpeg.sh $(FUZZ_LIBJPEG)
	lib=$(FUZZ_LIBJPEG)/install; \
	if [ -f $$lib/.done ]; then :; \
	elif [ -f $(FUZZ_LIBJPEG)/system-libjpeg ]; then lib=""; \
	else echo "fuzz-build: scripts/fuzz-libjpeg.sh left neither a libjpeg nor its warning" >&2; exit 1; fi; \
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DVELORA_FUZZ=ON \
	  -DVELORA_FUZZ_LIBJPEG="$$lib"
	cmake --build $(FUZZ_BUILD) -j$(JOBS) --target fuzz_jpegloader fuzz_seeds
	@# The system's shared libjpeg in the target is what the warning above announced, and nothing
	@# else: linked anywhere else, the fuzzer's coverage would end at the loader unannounced.
	@if readelf -d $(FUZZ_BUILD)/fuzz/fuzz_jpegloader | grep -q 'NEEDED.*\[libjpeg\.so'; then \
	  if [ -f $(FUZZ_LIBJPEG)/system-libjpeg ]; then cat $(FUZZ_LIBJPEG)/system-libjpeg >&2; \
	  else echo "fuzz-build: fuzz_jpegloader links the system's shared libjpeg, though the instrumented one was built" >&2; exit 1; fi; \
	else echo "fuzz-build: fuzz_jpegloader links the instrumented libjpeg of $(FUZZ_LIBJPEG)/install"; fi

# New inputs go to $(FUZZ_BUILD)/corpus, which is kept from run to run; a finding is written to
# $(FUZZ_BUILD)/findings/ and ends the run with an error. It is also printed, last, in base64: a
# run in a throw-away root or on a CI machine keeps only its log. `base64 -d` gives the file back.
test-fuzz: fuzz-build
	mkdir -p $(FUZZ_BUILD)/corpus $(FUZZ_BUILD)/findings
	$(FUZZ_RUN) || { status=$$?; \
	  for f in $(FUZZ_BUILD)/findings/*; do [ -f "$$f" ] || continue; \
	    echo "=== finding $$f, $$(wc -c <"$$f") bytes, base64:"; base64 -w 120 "$$f" | head -n 100; done; \
	  exit $$status; }

# A longer run that goes on past findings and collects them all: make fuzz-long FUZZ_TIME=1800
fuzz-long: fuzz-build
	mkdir -p $(FUZZ_BUILD)/corpus $(FUZZ_BUILD)/findings
	$(FUZZ_RUN) -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1

TEST_EXTRA += test-sanitize test-fuzz
