# Benchmarks (bench/): Velora's paths against their floors, and the start-up check under Xvfb.
# They report figures and never fail on them; they are not part of `make test`.
BENCH_BUILD ?= build-bench

.PHONY: bench bench-build

bench-build: deps-test
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DVELORA_BENCH=ON
	cmake --build $(BENCH_BUILD) -j$(JOBS)

bench: bench-build
	QT_QPA_PLATFORM=offscreen $(BENCH_BUILD)/bench/bench_picker
	QT_QPA_PLATFORM=offscreen $(BENCH_BUILD)/bench/bench_hidpi
	QT_QPA_PLATFORM=offscreen $(BENCH_BUILD)/bench/bench_windows
	QT_QPA_PLATFORM=offscreen $(BENCH_BUILD)/bench/bench_quiz
	QT_QPA_PLATFORM=offscreen $(BENCH_BUILD)/bench/bench_map
	QT_QPA_PLATFORM=offscreen $(BENCH_BUILD)/bench/bench_map_hidpi
	QT_QPA_PLATFORM=offscreen $(BENCH_BUILD)/bench/bench_review
	QT_QPA_PLATFORM=offscreen $(BENCH_BUILD)/bench/bench_learn
	QT_QPA_PLATFORM=offscreen $(BENCH_BUILD)/bench/bench_progress
	QT_QPA_PLATFORM=offscreen $(BENCH_BUILD)/bench/bench_facts
	QT_QPA_PLATFORM=offscreen $(BENCH_BUILD)/bench/bench_sheet
	bash bench/windows-instructions $(BENCH_BUILD)
	bash bench/startup $(BENCH_BUILD)
	bash bench/startup $(BENCH_BUILD) -b barewindow-modules
