"""What the checks that run programs under an address-space limit share."""
import os
import resource


def limited(limit):
    """A preexec_fn that sets the child's address-space limit."""
    def set_limit():
        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
    return set_limit


def private_font_caches(outdir, env):
    """Font caches the limited runs write in a folder of their own: the font
    library, short of memory, takes the system's caches for damaged and
    writes empty ones in their place (as root, where every program then finds
    no fonts there)."""
    caches = os.path.join(outdir, "font-caches")
    os.makedirs(caches)
    config = os.path.join(outdir, "fonts.conf")
    with open(config, "w") as f:
        f.write('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">\n'
                f"<fontconfig>\n  <cachedir>{caches}</cachedir>\n"
                '  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>\n</fontconfig>\n')
    env["FONTCONFIG_FILE"] = config
    env["XDG_CACHE_HOME"] = caches
