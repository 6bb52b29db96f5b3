"""The self-test of a scripted check (scripts/check-* --self-test): plants
each kind of offence the check refuses in a small source tree of its own,
runs the check on it and holds it to the status and the words it must end
with; the sound tree, planted first, must pass. A case is its name, the
files it changes (path from the tree's top: text, or None to take a file of
the sound tree away), the status and words that the check's output must
hold."""
import os
import subprocess
import sys
import tempfile


def plant(root, files):
    """Writes the files below root (a text of None writes none)."""
    for rel, text in files.items():
        if text is None:
            continue
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


def self_test(script, sound, cases, prepare=None):
    """Runs `script` on the sound tree `sound` changed by each case.
    prepare(top, root), where given, builds what the check reads beside the
    sources (objects of a build tree below top) and gives the arguments
    after the root. Prints each case that went otherwise; status 1 then."""
    failures = 0
    for name, changed, status, words in cases:
        with tempfile.TemporaryDirectory() as top:
            root = os.path.join(top, "src")
            os.makedirs(root)
            plant(root, {**sound, **changed})
            extra = prepare(top, root) if prepare else []
            run = subprocess.run([sys.executable, script, root] + extra, capture_output=True, text=True)
            if run.returncode != status or words not in run.stdout:
                print(f"self-test {name}: status {run.returncode} (expected {status}) and the words "
                      f"\"{words}\" expected, output:\n{run.stdout}{run.stderr}")
                failures += 1
    if failures:
        return 1
    print(f"self-test: {len(cases)} cases, each as expected")
    return 0
