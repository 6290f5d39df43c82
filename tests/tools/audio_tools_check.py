"""Renders a two-quarter score with "scoretool play" and converts the result
with "scoretool convert", reading every file back with Python's own wave
module.

- play: the notes sound in 0-0.5 s and 0.5-1 s, the level falls once the last
  note is off, the loop's 2 s tail follows the last note; a start measure the
  score does not play fails with the editor's message.
- convert: to MP3 and Ogg Vorbis and back keeps the length within one MP3
  frame (1152 samples); to WAV with Frequency and Channels writes that
  rate and channel count; an unknown option is refused.

usage: audio_tools_check.py SCORETOOL OUTDIR TWO_QUARTERS.tavr
"""
import array
import math
import os
import subprocess
import sys
import wave

MP3_FRAME = 1152


def run(tool, *args):
    return subprocess.run([tool, *args], capture_output=True, text=True)


def read_wav(path):
    with wave.open(path, "rb") as w:
        frames = w.readframes(w.getnframes())
        samples = array.array("h", frames)
        return w.getframerate(), w.getnchannels(), w.getsampwidth(), w.getnframes(), samples


def rms(samples, rate, channels, start, end):
    part = samples[int(start * rate) * channels:int(end * rate) * channels]
    return math.sqrt(sum(s * s for s in part) / max(1, len(part)))


def check_play(tool, outdir, score, problems):
    out = os.path.join(outdir, "two-quarters.wav")
    r = run(tool, "play", score, out)
    if r.returncode != 0:
        problems.append(f"play failed ({r.returncode}): {r.stderr.strip()}")
        return None
    rate, channels, width, frames, samples = read_wav(out)
    if (rate, channels, width) != (44100, 2, 2):
        problems.append(f"play wrote {rate} Hz, {channels} channels, {width * 8} bit")
        return out
    # 0.5 s (the second note) + 2 s of tail, within one 50 ms timer tick.
    if not 2.5 * rate <= frames <= 2.56 * rate:
        problems.append(f"play wrote {frames / rate:.3f} s, not 2.5 s")
    first = rms(samples, rate, channels, 0.05, 0.45)
    second = rms(samples, rate, channels, 0.55, 0.95)
    after = rms(samples, rate, channels, 2.0, 2.5)
    if first < 100 or second < 100:
        problems.append(f"notes too quiet: level {first:.0f} and {second:.0f}")
    if after > min(first, second) / 20:
        problems.append(f"no fall after the last note: {after:.0f} against {first:.0f}, {second:.0f}")

    r = run(tool, "play", score, os.path.join(outdir, "from-2.wav"), "2")
    if r.returncode == 0 or "마디" not in r.stderr:
        problems.append(f"play from an unplayed measure: exit {r.returncode}, '{r.stderr.strip()}'")
    return out


def check_convert(tool, outdir, source, problems):
    _, _, _, frames, _ = read_wav(source)
    for coded in ("round.mp3", "round.ogg"):
        coded_path = os.path.join(outdir, coded)
        back = coded_path + ".wav"
        for src, dst in ((source, coded_path), (coded_path, back)):
            r = run(tool, "convert", src, dst)
            if r.returncode != 0:
                problems.append(f"convert {src} {dst} failed ({r.returncode}): {r.stderr.strip()}")
                break
        else:
            rate, channels, _, back_frames, samples = read_wav(back)
            if (rate, channels) != (44100, 2) or abs(back_frames - frames) > MP3_FRAME:
                problems.append(f"{coded} round trip: {back_frames} frames at {rate} Hz x {channels}, "
                                f"source {frames}")
            elif rms(samples, rate, channels, 0.05, 0.45) < 100:
                problems.append(f"{coded} round trip lost the sound")

    small = os.path.join(outdir, "mono-22050.wav")
    r = run(tool, "convert", source, small, "Frequency=22050", "Channels=1")
    if r.returncode != 0:
        problems.append(f"convert to mono 22050 Hz failed: {r.stderr.strip()}")
    else:
        rate, channels, _, small_frames, _ = read_wav(small)
        # The resampler may keep back a few frames at the very end: within 1 ms.
        if (rate, channels) != (22050, 1) or abs(small_frames - frames / 2) > rate // 1000:
            problems.append(f"mono 22050 Hz: {small_frames} frames at {rate} Hz x {channels}")

    r = run(tool, "convert", source, os.path.join(outdir, "bad.mp3"), "Loudness=11")
    if r.returncode != 2 or "Loudness" not in r.stderr:
        problems.append(f"unknown option accepted: exit {r.returncode}")


def main():
    tool, outdir, score = sys.argv[1:4]
    os.makedirs(outdir, exist_ok=True)
    problems = []
    source = check_play(tool, outdir, score, problems)
    if source:
        check_convert(tool, outdir, source, problems)
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
