# Settings every test module shares: hypothesis runs each property 100 times
# with no deadline, since a busy machine or a sanitizer build makes single
# examples slow without anything being wrong.
from hypothesis import settings

settings.register_profile("quenlith", max_examples=100, deadline=None)
settings.load_profile("quenlith")
